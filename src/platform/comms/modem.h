#pragma once
// The AT-command modem on an open serial port. In the command strings "^M" is a
// carriage return and each "~" a pause of half a second.
#include <string>

#include "platform/ui/types.h"

class TApdComPort;

class TApdModem {
 public:
  TApdComPort* ComPort = nullptr;
  std::string InitCmd = "ATZ^M";
  std::string DialCmd = "ATDT";
  std::string DialTerm = "^M";
  std::string DialCancel = "^M";
  std::string HangupCmd = "+++~~~ATH0^M";
  std::string ConfigCmd = "ATE1Q0X1V1^M";
  std::string AnswerCmd = "ATA^M";
  std::string OkMsg = "OK";
  std::string ConnectMsg = "CONNECT";
  std::string BusyMsg = "BUSY";
  std::string VoiceMsg = "VOICE";
  std::string NoCarrierMsg = "NO CARRIER";
  std::string NoDialToneMsg = "NO DIALTONE";
  std::string ErrorMsg = "ERROR";
  std::string RingMsg = "RING";
  bool LockDTE = true;

  void Hangup();
  TNotifyEvent OnModemIsConnected;
};
