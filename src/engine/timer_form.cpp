#include "engine/timer_form.h"

#include "startup/registry_keys.h"

TTimerForm* TimerForm = nullptr;

TTimerForm::TTimerForm() : TForm("TimerForm", "TimerForm") {
  SetSize(287, 121);
  Timer1.OnTimer = [this] { Timer1Timer(); };
  ApdTapiDevice1.ComPort = &ApdComPort1;
  ApdTapiDevice1.StatusDisplay = &ApdTapiStatus1;
  ApdTapiDevice1.LineDevicesKey = kLineDevicesKey;
  ApdTapiStatus1.TapiDevice = &ApdTapiDevice1;
  ApdDialerDialog1.Modem = &ApdModem1;
  ApdModem1.ComPort = &ApdComPort1;
  BindLinkEvents(*this);
  MediaPlayer1.OnNotify = [this] { MediaPlayer1Notify(); };
}

TTimerForm::~TTimerForm() = default;
