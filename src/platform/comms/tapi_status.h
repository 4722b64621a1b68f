#pragma once
// The call-progress window that the TAPI device shows while it places a call.
#include "platform/ui/form.h"

class TApdTapiDevice;

class TApdTapiStatus : public TForm {
 public:
  TApdTapiStatus() : TForm("ApdTapiStatus1", "Call Progress") { SetPosition(poScreenCenter); }
  TApdTapiDevice* TapiDevice = nullptr;
};
