/*
 * Runs a TModemDialer behind a modal window. Execute sets the limits and callbacks, showing the
 * window starts the dialing, and the callbacks close it with a modal result. Whether the modem
 * connected is carried in connected_, not in that result.
 */
#include "platform/comms/dialer_dialog.h"

#include "platform/comms/com_port.h"
#include "platform/comms/phonebook.h"
#include "platform/text/exceptions.h"
#include "platform/text/format.h"

TApdDialerDialog::TApdDialerDialog()
    : TForm("ApdDialerDialog1", "Dial Progress"),
      Label1(this, "Label1", 16, 12, 260, 17, ""),
      Label2(this, "Label2", 16, 38, 260, 17, ""),
      BitBtn1(this, "BitBtn1", 108, 70, 75, 25, "Abort", bkAbort) {
  SetBorderStyle(bsDialog);
  SetClientSize(292, 108);
  SetPosition(poScreenCenter);
  BitBtn1.SetCancel(true);
  OnShow = [this] {
    if (dialer_) dialer_->Start(PhoneNumber);
  };
}

TApdDialerDialog::~TApdDialerDialog() = default;

bool TApdDialerDialog::Execute() {
  CheckDialableNumber(PhoneNumber);
  if (!Modem || !Modem->ComPort || !Modem->ComPort->Open()) {
    throw Exception("The modem's serial port is not open: nothing to dial on");
  }
  // A dialer holds its modem by reference, so a changed Modem needs a new dialer.
  if (!dialer_ || &dialer_->Modem() != Modem) dialer_ = std::make_unique<TModemDialer>(*Modem);
  TModemDialer& d = *dialer_;
  d.MaxAttempts = MaxDialAttempts;
  d.RetryWait = RedialWait;
  d.InitWait = InitWait;
  d.DialWait = DialWait;
  d.AbortOn = DialerOptions;
  d.OnProgress = [this, &d](const std::string& state) {
    Label2.SetCaption(Format("%s (try %d of %d)", state.c_str(), d.Attempt(), MaxDialAttempts));
  };
  d.OnConnect = [this] {
    connected_ = true;
    SetModalResult(mrOk);
  };
  d.OnGiveUp = [this](const std::string&) { SetModalResult(mrAbort); };
  connected_ = false;
  Label1.SetCaption("Dialing " + PhoneNumber);
  ShowModal();
  // After a connect or a give-up the dialer is already idle and this sends nothing; closing the
  // window during a dial makes it send DialCancel.
  d.Stop();
  return connected_;
}
