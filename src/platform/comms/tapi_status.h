#pragma once
// The call-progress window that the TAPI device shows while it places a call.
#include <string>

#include "platform/ui/form.h"

class TApdTapiDevice;

class TApdTapiStatus : public TForm {
 public:
  TApdTapiStatus();
  TApdTapiDevice* TapiDevice = nullptr;

  // Shows the window with the attempt and what the call is doing.
  void ShowProgress(int attempt, int max_attempts, const std::string& state);

  TLabel Label1;  // the number dialled
  TLabel Label2;  // attempt
  TLabel Label3;  // state of the call
};
