// Direct mode: the timers answer one at a time, without a Manager. The start (299
// to 302) reads the timer id once per connection; the poll cycle (303 to 306) reads
// the session time and status and one parameter, and between cycles serves a
// session command (307, 308), a parameter change (309, 310) or the close.
#include "engine/step_table.h"
#include "engine/timer_form.h"
#include "platform/text/convert.h"
#include "platform/text/format.h"
#include "startup/setup_form.h"
#include "windows/status_form.h"
#include "windows/velto_direct.h"

namespace {

constexpr int32_t DefaultParamBound = 25;
constexpr int32_t MaxParamNo = 63;
constexpr uint8_t StopOperand2 = 1;  // the second operand of a session stop

uint8_t Answer(const TTimerForm& f, int k) { return f.IoBuffer[kTimerAnswerOffset + k]; }

// A send state: action text, the frame to the current bed, on to the wait state.
// Every operand goes out as its low byte.
void SendToBed(TTimerForm& f, const char* action, uint8_t command, int32_t p1, int32_t p2,
               int32_t p3) {
  f.Action(action);
  f.SendTimerFrame(command, static_cast<uint8_t>(f.DirectBed), static_cast<uint8_t>(p1),
                   static_cast<uint8_t>(p2), static_cast<uint8_t>(p3));
  f.EngineState += 1;
}

// A wait state: true when a reply has been read and passed its sum. A bad sum is
// counted as "csum", which sends the request again.
bool TimerReplyRead(TTimerForm& f, const char* action) {
  f.Action(action);
  if (!f.WaitForReply(kTimerReplyLength)) return false;
  if (!TimerReplyValid(f.IoBuffer)) {
    f.CommsRetry("csum");
    return false;
  }
  return true;
}

const char* StatusText(int32_t status) {
  switch (status) {
    case stReady:
      return "Status: Ready";
    case stDelay:
      return "Status: Delay";
    case stPause:
      return "Status: Pause";
    case stOn:
      return "Status: ON";
    case stDirty:
      return "Status: Dirty";
    case stFan:
      return "Status: Fan";
    default:
      return nullptr;
  }
}

void RefreshDirectWindow(const TTimerForm& f) {
  TVeltoDirect& w = *VeltoDirect;
  for (int c = 0; c < w.StringGrid1.ColCount(); ++c) {
    w.StringGrid1.SetCell(c, 1, Format("%d", f.DirectParams[c]));
  }
  w.Label1.SetCaption(Format("Bed Number: %d", f.DirectBed));
  w.Label2.SetCaption(Format("Session Time: %02d:%02d", f.DirectTime / 60, f.DirectTime % 60));
  const char* status = StatusText(f.DirectStatus);
  w.Label3.SetCaption(status ? status : Format("Status: %3d", f.DirectStatus));
  w.Label4.SetCaption(Format("Type: %d", f.DirectType));
  w.Label5.SetCaption(Format("Version: %d", f.DirectVersion));
  w.Label6.SetCaption(Format("Max Time: %d", f.DirectMaxTime));
  w.Label7.SetCaption(Format("Updating Parameter Number: %d", f.DirectParamNo));
}

void EsDirectStart(TTimerForm& f) {
  TVeltoDirect& w = *VeltoDirect;
  w.Edit1.SetText(Format("%d", DefaultParamBound));
  w.Show();
  StatusForm->Show();
  for (int c = 0; c < w.StringGrid1.ColCount(); ++c)
    w.StringGrid1.SetCell(c, 0, Format("Prm# %d", c));
  f.DirectBed = 1;
  f.EngineState += 1;
}

void EsResetDirectRequests(TTimerForm& f) {
  f.DirectSessionRequest = drNone;
  f.DirectParamNo = 0;
  f.DirectChangeNo = drNone;
  f.EngineState += 1;
}

void EsRequestTimerId(TTimerForm& f) { SendToBed(f, "Requesting Timer id", tcTimerId, 0, 0, 0); }

// The id and time/status waits add 1 to the state, also to one that a timeout
// counted on the reply's own tick has stepped back; the later waits assign 303.
void EsWaitTimerId(TTimerForm& f) {
  if (!TimerReplyRead(f, "Waiting for ID")) return;
  f.DirectVersion = Answer(f, 0);
  f.DirectType = Answer(f, 1) & 0x7F;
  f.DirectMaxTime = Answer(f, 2);
  f.RetryCount = 0;
  f.EngineState += 1;
}

void EsRequestTimeStatus(TTimerForm& f) {
  RefreshDirectWindow(f);
  SendToBed(f, "Requesting Time/Status", tcTimeStatus, 0, 0, 0);
}

void EsWaitTimeStatus(TTimerForm& f) {
  if (!TimerReplyRead(f, "Waiting for Time/Status")) return;
  f.DirectTime = Answer(f, 0) * 60 + Answer(f, 2);  // minutes, seconds
  f.DirectStatus = Answer(f, 1) & 0x7F;
  f.RetryCount = 0;
  f.EngineState += 1;
}

void EsRequestParam(TTimerForm& f) {
  SendToBed(f, "Requesting Parameter Data", tcReadParam, 0, f.DirectParamNo, 0);
}

// The highest parameter to read, from the window; out of range it is put back to
// the default, on screen too.
int32_t ParamBound() {
  TEdit& edit = VeltoDirect->Edit1;
  const uint16_t bound = static_cast<uint16_t>(StrToIntLoose(edit.Text()));
  if (bound == 0 || bound > MaxParamNo) {
    edit.SetText(Format("%d", DefaultParamBound));
    return DefaultParamBound;
  }
  return bound;
}

// The end of a poll cycle. The later requests override the earlier ones, so the
// close wins over a session command, which wins over a parameter change; a request
// that loses waits for a later poll.
void EsDirectPoll(TTimerForm& f) {
  if (!TimerReplyRead(f, "Waiting for Parameter Data")) return;
  f.DirectParams[f.DirectParamNo] = Answer(f, 0) + 256 * Answer(f, 2);
  f.EngineState = 303;
  const int32_t bound = ParamBound();
  if (++f.DirectParamNo > bound) f.DirectParamNo = 0;
  if (f.DirectChangeNo != drNone) f.EngineState = 309;
  if (f.DirectSessionRequest != drNone) f.EngineState = 307;
  if (f.CloseRequest) f.EngineState = esClose;
  f.RetryCount = 0;
}

void EsSendSession(TTimerForm& f) {
  const char* action = "Sending Session Command";
  if (f.DirectSessionRequest == drStop) {
    SendToBed(f, action, tcSession, 0, StopOperand2, 0);
  } else {
    SendToBed(f, action, tcSession, f.DirectSessionRequest, SetupForm->StartMode, SetupForm->Delay);
  }
}

void EsWaitSession(TTimerForm& f) {
  if (!TimerReplyRead(f, "Waiting for Response")) return;
  f.EngineState = 303;
  f.RetryCount = 0;
  f.DirectSessionRequest = drNone;
}

void EsSendParam(TTimerForm& f) {
  SendToBed(f, "Sending Parameter Data", tcWriteParam, f.DirectChangeValue & 0xFF, f.DirectChangeNo,
            (f.DirectChangeValue >> 8) & 0xFF);
}

// After a change the reading starts again at parameter 0.
void EsWaitParamWritten(TTimerForm& f) {
  if (!TimerReplyRead(f, "Waiting for Response")) return;
  f.EngineState = 303;
  f.RetryCount = 0;
  f.DirectParamNo = 0;
  f.DirectChangeNo = drNone;
}

const TEngineSteps kSteps{
    {esDirectStart, &EsDirectStart}, {300, &EsResetDirectRequests}, {301, &EsRequestTimerId},
    {302, &EsWaitTimerId},           {303, &EsRequestTimeStatus},   {304, &EsWaitTimeStatus},
    {305, &EsRequestParam},          {esDirectPoll, &EsDirectPoll}, {307, &EsSendSession},
    {308, &EsWaitSession},           {309, &EsSendParam},           {310, &EsWaitParamWritten},
};

}  // namespace
