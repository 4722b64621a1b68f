#pragma once
// The AT-command modem on an open serial port. In the command strings "^M" is a
// carriage return and each "~" a pause of half a second.
#include <functional>
#include <string>

#include "platform/ui/timer.h"
#include "platform/ui/types.h"

class TApdComPort;

// What a response line from the modem says.
enum TModemResponse {
  mrOkResponse,
  mrConnect,
  mrBusy,
  mrVoice,
  mrNoCarrier,
  mrNoDialtone,
  mrError,
  mrRing
};

class TApdModem {
 public:
  TApdModem();
  ~TApdModem();
  TApdModem(const TApdModem&) = delete;
  TApdModem& operator=(const TApdModem&) = delete;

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

  // Queues a command string and returns at once; the text after each "~" goes out
  // from a timer half a second later. Commands go out in the order given. What is
  // still queued when the port closes is dropped.
  void SendCommand(const std::string& command);
  // True while a command is still going out (waiting in one of its pauses).
  bool Sending() const { return !pending_.empty(); }
  void CancelSending();
  // Stops watching and sends HangupCmd.
  void Hangup();

  // While watching, the modem takes every byte arriving on the port and reports each
  // response line; on ConnectMsg it stops watching (what follows belongs to the
  // link) and raises OnModemIsConnected before OnModemResponse.
  void StartWatching();
  void StopWatching();

  // The response a line gives, or -1 when it is none (an echoed command, noise).
  int Classify(const std::string& line) const;

  std::function<void(TModemResponse)> OnModemResponse;
  TNotifyEvent OnModemIsConnected;

 private:
  void Pump();
  void DataArrived();
  void HandleLine(const std::string& line);

  std::string pending_;  // bytes to send; '~' marks a pause
  TTimer pause_timer_{500, false};
  bool watching_ = false;
  std::string line_;
  TApdComPort* listening_on_ = nullptr;
};

constexpr unsigned mdAbortOnNoDialtone = 1;
constexpr unsigned mdAbortOnError = 2;

// Dials a number on a modem without waiting anywhere: InitCmd (dialing anyway when no
// answer comes within InitWait), then DialCmd + number + DialTerm; busy, voice, no
// carrier, no answer within DialWait, and the failures not named in AbortOn end the
// attempt, and the next one starts RetryWait seconds later, up to MaxAttempts.
class TModemDialer {
 public:
  explicit TModemDialer(TApdModem& modem);
  int MaxAttempts = 10;
  int RetryWait = 60;    // seconds
  int InitWait = 3;      // seconds
  int DialWait = 60;     // seconds
  unsigned AbortOn = 0;  // mdAbortOnNoDialtone, mdAbortOnError

  void Start(const std::string& number);
  // Ends the dialing without events; a dial waiting for its result is cancelled.
  void Stop();
  bool Running() const { return phase_ != TPhase::Idle; }
  int Attempt() const { return attempt_; }
  TApdModem& Modem() { return modem_; }

  std::function<void(const std::string& state)> OnProgress;
  TNotifyEvent OnConnect;  // the modem stopped watching: the port belongs to the link
  std::function<void(const std::string& reason)> OnGiveUp;

 private:
  enum class TPhase { Idle, Init, Dialing, Waiting };
  void StartAttempt();
  void Dial();
  void Response(TModemResponse response);
  void Failed(const std::string& reason, bool abort = false);
  void Wait(int seconds, std::function<void()> then);
  void Progress(const std::string& state);

  TApdModem& modem_;
  TPhase phase_ = TPhase::Idle;
  int attempt_ = 0;
  std::string number_;
  TTimer timer_{1000, false};
  std::function<void()> on_timer_;
};

// The bytes of a command string: "^M" (any "^" + letter) as the control character;
// "~" is kept as the pause mark.
std::string ExpandModemCommand(const std::string& command);
