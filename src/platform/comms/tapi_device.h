#pragma once
// The TAPI line device: line devices are named AT-command modems, each a serial
// device, configured in the registry store. Dial places the call asynchronously
// and reports through the events.
#include <string>

#include "platform/ui/types.h"

class TApdComPort;
class TApdTapiStatus;

class TApdTapiDevice {
 public:
  TApdComPort* ComPort = nullptr;
  TApdTapiStatus* StatusDisplay = nullptr;
  int AnswerOnRing = 0;
  int RetryWait = 10;  // seconds between attempts
  int MaxAttempts = 4;
  bool ShowTapiDevices = true;
  bool ShowPorts = false;
  bool EnableVoice = false;
  std::string SelectedDevice;

  // The modal list of the machine's line devices: confirming sets SelectedDevice,
  // cancelling changes nothing. Returns true when confirmed.
  bool SelectDevice();
  void Dial(const std::string& number);
  void CancelCall();

  TNotifyEvent OnTapiConnect;
  TNotifyEvent OnTapiFail;
  TNotifyEvent OnTapiPortClose;
};
