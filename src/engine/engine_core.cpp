// The engine tick, the reply wait and the protocol-failure rule.
#include <algorithm>
#include <exception>

#include "engine/step_table.h"
#include "engine/timer_form.h"
#include "platform/text/format.h"
#include "platform/ui/application.h"
#include "windows/manager_form.h"
#include "windows/status_form.h"

void TTimerForm::Timer1Timer() {
  // A platform failure that escapes the tick stops Timer1 before its error box, so
  // that no tick runs the failing step again inside the box's loop (the first of the
  // two acceptable ways). EngineState keeps what the step had set before
  // the failing call; the main window's Start switches the timer on again.
  try {
    // While the port is closed the lights, counts and grid keep what they last showed.
    if (ApdComPort1.Open()) {
      if (++RefreshTicks > 10) RefreshManagerGrid();
      const int out_used = ApdComPort1.GetOutBuffUsed();
      const int in_used = ApdComPort1.GetInBuffUsed();
      StatusForm->TXLight1.SetLit(out_used > 0);
      StatusForm->RXLight1.SetLit(in_used > 0);
      StatusForm->Label8.SetCaption(Format("%d", out_used));
      StatusForm->Label9.SetCaption(Format("%d", in_used));
    }
    StatusForm->Label10.SetCaption(Format("%d", EngineState));

    if (const TEngineStep step = FindEngineStep(EngineState)) step(*this);
  } catch (const std::exception& e) {  // the platform's Exception family included
    Timer1.SetEnabled(false);
    Application->ShowException(e.what());
  }
}

bool TTimerForm::WaitForReply(int length) {
  // The tick that finds more than 100 ticks already waited is the 102nd after the
  // send. A timeout does not end the step: a reply complete now is still read.
  if (WaitTicks++ > ReplyTimeoutTicks) CommsRetry("timeout");
  const int waiting = ApdComPort1.GetInBuffUsed();
  if (waiting < length) return false;
  // Bytes beyond the buffer stay in the port; the next send flushes them.
  if (ApdComPort1.Open()) {
    const int read = ApdComPort1.GetBlock(IoBuffer, std::min(waiting, kIoBufferSize));
    if (read > kFrameDataOffset) LockByteInBuffer = false;
  }
  return true;
}

void TTimerForm::CommsRetry(const char* reason) {
  Log(Format("Comms Retry %10s %3d", reason, EngineState));
  EngineState -= 1;  // back to the state that sends the request again
  if (++RetryCount > RetryLimit) EngineState = esLinkLost;
  if (CloseRequest) EngineState = esLinkLost;
}

void TTimerForm::Action(const std::string& text) { StatusForm->Label3.SetCaption(text); }

void TTimerForm::Log(const std::string& line) { ManagerForm->ListBox1.Insert(0, line); }
