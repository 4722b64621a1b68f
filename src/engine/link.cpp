// Link management: opens the COM port, places the TAPI call or dials the AUX modem,
// hands the line to Manager or direct mode, and closes it with at most one report.
#include "engine/step_table.h"
#include "engine/timer_form.h"
#include "platform/ui/application.h"
#include "startup/main_form.h"
#include "startup/setup_form.h"
#include "windows/manager_form.h"
#include "windows/manager_params_form.h"
#include "windows/parameter_form.h"
#include "windows/status_form.h"
#include "windows/velto_direct.h"

namespace {

bool Closing(int32_t state) { return state >= esLinkLost && state <= esCloseEnd; }
bool IdleOrClosing(int32_t state) { return state == esIdle || Closing(state); }

void EsStart(TTimerForm& f) {
  f.LinkError = leNone;
  f.CloseRequest = 0;
  f.ApdComPort1.SetComNumber(SetupForm->ComNum);
  if (SetupForm->ComNum == cnModem) {
    f.EngineState = 2;  // the TAPI dial
    return;
  }
  // A failing open leaves the close end for the next tick.
  f.EngineState = esCloseEnd;
  f.ApdComPort1.SetTapiMode(tmOff);
  try {
    f.ApdComPort1.SetOpen(true);
    f.EngineState = SetupForm->NonTapi ? 10 : esConnected;  // 10: the AUX modem's dial
  } catch (const EAlreadyOpen&) {
    f.LinkError = lePortInUse;
  } catch (const EBadId&) {
    f.LinkError = leNoPort;
  }
}

// The dial steps move to their waiting state (3, 11: no step) first: ticks go on
// inside the modal picker and dialer. A cancelled picker leaves the engine idle,
// the timer running.
bool PickNumber(TTimerForm& f, int32_t wait_state) {
  f.EngineState = wait_state;
  if (SetupForm->ApdPhoneNumberSelector1.Execute()) return true;
  f.EngineState = esIdle;
  return false;
}

void EsTapiDial(TTimerForm& f) {
  if (!PickNumber(f, 3)) return;
  f.ApdComPort1.SetTapiMode(tmOn);
  f.ApdTapiDevice1.Dial(SetupForm->ApdPhoneNumberSelector1.SelectedNumber);
}

void EsConnected(TTimerForm& f) {
  f.EngineState = SetupForm->Method == amManager ? esManagerStart : esDirectStart;
}

// The dialer's result is not looked at: the modem's connected event moves the engine on.
void EsModemDial(TTimerForm& f) {
  if (!PickNumber(f, 11)) return;
  f.ApdDialerDialog1.PhoneNumber = SetupForm->ApdPhoneNumberSelector1.SelectedNumber;
  f.ApdDialerDialog1.Execute();
}

void EsClose(TTimerForm& f) {
  f.EngineState = 1002;
  if (f.ApdComPort1.ComNumber() == 0) {
    f.ApdTapiDevice1.CancelCall();
  } else if (SetupForm->NonTapi) {
    f.ApdModem1.Hangup();
  }
}

void EsLinkLost(TTimerForm& f) {
  f.EngineState = esClose;
  if (f.LinkError == leNone) f.LinkError = leLost;
  EsClose(f);
}

void EsCloseWait(TTimerForm& f) { ++f.EngineState; }

void EsCloseEnd(TTimerForm& f) {
  // The hang-up goes out in the background, pauses and all; closing the port before
  // its last command would leave the modem on the line.
  if (f.ApdModem1.Sending()) return;
  f.ApdComPort1.SetOpen(false);
  Form1->Show();
  ManagerParamsForm->Hide();
  ParameterForm->Hide();
  VeltoDirect->Hide();
  StatusForm->Hide();
  ManagerForm->Hide();
  f.Timer1.SetEnabled(false);
  switch (f.LinkError) {
    case leLost:
      Application->MessageBox("Lost Connection", "Comms Error", MB_OK);
      break;
    case leDialFailed:
      Application->MessageBox("Failed Modem Connection Attempt", "Dial Error", MB_OK);
      break;
    case lePortInUse:
      Application->MessageBox("Port Already in use", "Comms Error", MB_OK);
      break;
    case leNoPort:
      Application->MessageBox("Port does not exist", "Comms Error", MB_OK);
      break;
    default:
      break;
  }
  f.EngineState = esIdle;
}

const TEngineSteps kLinkSteps{
    {esStart, &EsStart},  {2, &EsTapiDial},          {esConnected, &EsConnected},
    {10, &EsModemDial},   {esLinkLost, &EsLinkLost}, {esClose, &EsClose},
    {1002, &EsCloseWait}, {1003, &EsCloseWait},      {1004, &EsCloseWait},
    {1005, &EsCloseWait}, {esCloseEnd, &EsCloseEnd},
};

}  // namespace

void BindLinkEvents(TTimerForm& f) {
  f.ApdTapiDevice1.OnTapiConnect = [&f] { f.ApdTapiDevice1TapiConnect(); };
  f.ApdTapiDevice1.OnTapiFail = [&f] { f.ApdTapiDevice1TapiFail(); };
  f.ApdTapiDevice1.OnTapiPortClose = [&f] { f.ApdTapiDevice1TapiPortClose(); };
  f.ApdModem1.OnModemIsConnected = [&f] { f.ApdModem1ModemIsConnected(); };
  f.ApdComPort1.ClosedListeners.push_back([&f] { f.ApdComPort1ClosedByError(); });
}

void TTimerForm::ApdTapiDevice1TapiConnect() {
  EngineState += 1;
  Log("Modem Connected");
}

// A close under way is not restarted, and keeps its reason.
void TTimerForm::ApdTapiDevice1TapiFail() {
  if (IdleOrClosing(EngineState)) return;
  LinkError = leDialFailed;
  EngineState = esLinkLost;
}

void TTimerForm::ApdTapiDevice1TapiPortClose() {
  if (IdleOrClosing(EngineState)) return;
  EngineState = esLinkLost;
}

void TTimerForm::ApdModem1ModemIsConnected() {
  EngineState = esConnected;
  Log("Modem Connected");
}

// The port closed under a link (adapter unplugged, far end gone): the link is lost
// at the next tick, not after nine timeouts on a dead port. On the modem call the
// TAPI device reports it, with its own reason.
// Idle on a line still open (no program in the Manager, an image that did not open)
// the link ends too, the timer switched on for the close sequence; under the engine's
// own box that waits for the box to close, so the report never covers it.
void TTimerForm::ApdComPort1ClosedByError() {
  if (ApdComPort1.ComNumber() == cnModem || Closing(EngineState)) return;
  if (EngineState == esIdle && !OwnBoxUp) Timer1.SetEnabled(true);
  EngineState = esLinkLost;
}
