#pragma once
// The modem's dialer: a modal progress window that dials a number on the modem,
// redialling on busy, voice and no carrier, with the operator's Abort.
#include <memory>
#include <string>

#include "platform/comms/modem.h"
#include "platform/ui/form.h"

class TApdDialerDialog : public TForm {
 public:
  TApdDialerDialog();
  ~TApdDialerDialog() override;

  TApdModem* Modem = nullptr;
  unsigned DialerOptions = mdAbortOnNoDialtone | mdAbortOnError;
  std::string PhoneNumber;
  int MaxDialAttempts = 10;  // tries
  int RedialWait = 60;       // seconds between tries
  int InitWait = 3;          // seconds for the modem's answer to InitCmd, then it dials anyway
  int DialWait = 60;         // seconds for a dial's result, then the try counts as failed

  // Dials PhoneNumber in the modal window (timers keep running) until the modem
  // connects, the dialer gives up (the window then closes), or the operator aborts
  // (DialCancel is then sent). True when the modem connected. A modem still online
  // from an earlier call gets the dial as it is, with no hang-up first.
  bool Execute();
  int Attempt() const { return dialer_ ? dialer_->Attempt() : 0; }

  TLabel Label1;    // the number
  TLabel Label2;    // what the dialer is doing
  TBitBtn BitBtn1;  // Abort

 private:
  std::unique_ptr<TModemDialer> dialer_;
  bool connected_ = false;
};
