/*
 * Builds the call-progress window and refreshes it. ShowProgress sets the attempt and state lines
 * before showing the window, while Label1 starts empty and is filled by the code that dials.
 */
#include "platform/comms/tapi_status.h"

#include "platform/text/format.h"

TApdTapiStatus::TApdTapiStatus()
    : TForm("ApdTapiStatus1", "Call Progress"),
      Label1(this, "Label1", 16, 12, 268, 17, ""),
      Label2(this, "Label2", 16, 36, 268, 17, ""),
      Label3(this, "Label3", 16, 60, 268, 17, "") {
  SetBorderStyle(bsDialog);
  SetClientSize(300, 92);
  SetPosition(poScreenCenter);
}

void TApdTapiStatus::ShowProgress(int attempt, int max_attempts, const std::string& state) {
  Label2.SetCaption(Format("Attempt %d of %d", attempt, max_attempts));
  Label3.SetCaption(state);
  Show();
}
