// The TAPI call over a line device's AT modem. Everything runs on the UI thread from
// the port's data events and timers; no call waits.
#include "platform/comms/tapi_device.h"

#include "platform/comms/com_port.h"
#include "platform/comms/line_devices.h"
#include "platform/comms/phonebook.h"
#include "platform/comms/tapi_status.h"
#include "platform/text/exceptions.h"
#include "platform/ui/application.h"

namespace {

std::string LineDevicePath(const std::string& key, const std::string& name) {
  if (name.empty()) throw Exception("No TAPI line device is selected (Setup, Modem)");
  for (const auto& [device, path] : LineDevices(key)) {
    if (device == name && !path.empty()) return path;
  }
  if (name[0] == '/') return name;  // a machine device chosen without a store entry
  throw Exception("The TAPI line device \"" + name + "\" is not configured (registry key " + key +
                  ")");
}

}  // namespace

TApdTapiDevice::TApdTapiDevice() {
  dialer_.OnProgress = [this](const std::string& state) {
    if (StatusDisplay) StatusDisplay->ShowProgress(dialer_.Attempt(), MaxAttempts, state);
  };
  dialer_.OnConnect = [this] { Connected(); };
  dialer_.OnGiveUp = [this](const std::string&) {
    EndCall();
    if (OnTapiFail) OnTapiFail();
  };
  carrier_timer_.OnTimer = [this] { CheckLine(); };
}

TApdTapiDevice::~TApdTapiDevice() = default;

void TApdTapiDevice::Dial(const std::string& number) {
  CheckDialableNumber(number);  // before the call is touched
  if (call_ != TCall::Idle) EndCall();
  if (!ComPort) throw Exception("The TAPI device has no serial port");
  const std::string path = LineDevicePath(LineDevicesKey, SelectedDevice);
  modem_.ComPort = ComPort;
  if (watched_ != ComPort) {
    watched_ = ComPort;
    ComPort->ClosedListeners.push_back([this, port = ComPort] {
      if (port == ComPort) Application->Guard([this] { CheckLine(); });
    });
    // A new port number took the port off the call: the call ended with the close,
    // and the port, open on its new device now, is no longer the call's.
    ComPort->MovedListeners.push_back([this, port = ComPort] {
      if (port == ComPort) ForgetCall();
    });
  }
  // The dial runs on ComPort itself: closing it between the dial and the call would drop
  // DTR and with it the call. The port may still be open on a COM link of this run.
  ComPort->SetOpen(false);
  ComPort->SetDeviceOverride(path);
  ComPort->SetTapiMode(tmOn);
  try {
    ComPort->SetOpen(true);
  } catch (...) {
    ComPort->SetDeviceOverride("");
    throw;
  }
  call_ = TCall::Dialing;
  if (StatusDisplay)
    StatusDisplay->Label1.SetCaption("Calling " + number + " on " + SelectedDevice);
  dialer_.MaxAttempts = MaxAttempts;
  dialer_.RetryWait = RetryWait;
  dialer_.InitWait = InitWait;
  dialer_.DialWait = DialWait;
  dialer_.Start(number);
}

// The port stays open on the call.
void TApdTapiDevice::Connected() {
  call_ = TCall::Connected;
  if (StatusDisplay) StatusDisplay->Hide();
  carrier_timer_.SetInterval(CarrierPollMs > 0 ? CarrierPollMs : 1);
  carrier_timer_.SetEnabled(true);
  if (OnTapiConnect) OnTapiConnect();
}

// The carrier poll, and the port's own report of a dead line. A "NO CARRIER" line is not
// looked for once connected: the bytes then belong to the link's frames.
void TApdTapiDevice::CheckLine() {
  if (call_ == TCall::Idle) return;
  if (ComPort->Open() && (call_ != TCall::Connected || ComPort->CarrierDetect())) return;
  EndCallAndReport();
}

// A connected modem hangs up when the port's close drops DTR.
void TApdTapiDevice::CancelCall() {
  if (call_ != TCall::Idle) EndCallAndReport();
}

void TApdTapiDevice::EndCallAndReport() {
  const bool connected = call_ == TCall::Connected;
  EndCall();
  const TNotifyEvent& event = connected ? OnTapiPortClose : OnTapiFail;
  if (event) event();
}

void TApdTapiDevice::EndCall() {
  ForgetCall();
  if (ComPort) {
    ComPort->SetOpen(false);
    ComPort->SetDeviceOverride("");
  }
}

void TApdTapiDevice::ForgetCall() {
  call_ = TCall::Idle;
  dialer_.Stop();
  carrier_timer_.SetEnabled(false);
  modem_.CancelSending();
  if (StatusDisplay) StatusDisplay->Hide();
}
