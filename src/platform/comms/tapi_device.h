#pragma once
// The TAPI line device: line devices are named AT-command modems, each a serial
// device, configured in the registry store key LineDevicesKey (see line_devices.h). Dial places the
// call asynchronously and reports through the events.
#include <string>

#include "platform/comms/modem.h"
#include "platform/ui/timer.h"
#include "platform/ui/types.h"

class TApdComPort;
class TApdTapiStatus;

class TApdTapiDevice {
 public:
  TApdTapiDevice();
  ~TApdTapiDevice();
  TApdTapiDevice(const TApdTapiDevice&) = delete;
  TApdTapiDevice& operator=(const TApdTapiDevice&) = delete;

  TApdComPort* ComPort = nullptr;
  TApdTapiStatus* StatusDisplay = nullptr;
  int AnswerOnRing = 0;
  int RetryWait = 10;  // seconds between attempts
  int MaxAttempts = 4;
  bool ShowTapiDevices = true;
  bool ShowPorts = false;
  bool EnableVoice = false;
  std::string SelectedDevice;
  std::string LineDevicesKey;  // the owner's key, under HKEY_LOCAL_MACHINE
  int InitWait = 3;            // seconds for the modem's answer to its init, then it dials anyway
  int DialWait = 60;           // seconds for a dial's result, then the attempt counts as failed
  int CarrierPollMs = 500;     // how often a connected call's carrier is checked

  // The modal list of the machine's line devices: confirming sets SelectedDevice,
  // cancelling changes nothing. Returns true when confirmed.
  bool SelectDevice();
  // Returns at once. Opens ComPort on the selected line device's serial device
  // (TapiMode tmOn) and dials there, showing StatusDisplay; raises OnTapiConnect once
  // the modem reports CONNECT (the port stays open on the call), or OnTapiFail after
  // MaxAttempts attempts. A call in progress is dropped first, without events. Raises
  // Exception when no line device is selected or configured, and the port's open
  // errors.
  void Dial(const std::string& number);
  // Ends the call or the dialing and closes the port; raises OnTapiPortClose for a
  // connected call and OnTapiFail for a dial, before it returns.
  void CancelCall();
  bool Connected() const { return call_ == TCall::Connected; }
  bool CallActive() const { return call_ != TCall::Idle; }
  int Attempt() const { return dialer_.Attempt(); }

  TNotifyEvent OnTapiConnect;
  TNotifyEvent OnTapiFail;
  TNotifyEvent OnTapiPortClose;

 private:
  enum class TCall { Idle, Dialing, Connected };
  void Connected();
  void CheckLine();
  void EndCall();
  void EndCallAndReport();
  // Ends the call's state without a word and leaves the port alone.
  void ForgetCall();

  TApdModem modem_;
  TModemDialer dialer_{modem_};
  TTimer carrier_timer_{500, false};
  TCall call_ = TCall::Idle;
  TApdComPort* watched_ = nullptr;
};
