#pragma once
// The modem's dialer: a modal progress window that dials a number on the modem,
// redialling on busy, voice and no carrier, with the operator's Abort.
#include <string>

class TApdModem;

constexpr unsigned mdAbortOnNoDialtone = 1;
constexpr unsigned mdAbortOnError = 2;

class TApdDialerDialog {
 public:
  TApdModem* Modem = nullptr;
  unsigned DialerOptions = mdAbortOnNoDialtone | mdAbortOnError;
  std::string Caption = "Dial Progress";
  std::string PhoneNumber;
  // Dials PhoneNumber; returns true when the modem connected, false when aborted.
  bool Execute();
};
