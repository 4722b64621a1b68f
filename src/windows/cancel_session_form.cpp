/*
 * Asks whether to cancel the session in the room shown in Edit1 and, on Yes, can queue the command
 * in a slot shared with the engine. ManagerUseRoom decides which: when it returns 0, log and slots
 * stay untouched and the opener has just the modal result to act on.
 */
#include "windows/cancel_session_form.h"

#include "engine/timer_form.h"
#include "platform/os/beep.h"
#include "platform/text/format.h"
#include "windows/manager_form.h"
#include "windows/start_session_form.h"

TCancelSessionForm* CancelSessionForm = nullptr;

TCancelSessionForm::TCancelSessionForm()
    : TForm("CancelSessionForm", "Cancel Session"),
      Label1(this, "Label1", 8, 16, 0, 0, "Cancel Session in Room "),
      Edit1(this, "Edit1", 136, 8, 33, 21, "Edit1"),
      Label2(this, "Label2", 176, 16, 0, 0, "?"),
      BitBtn1(this, "BitBtn1", 8, 48, 81, 25, "&Yes", bkYes),
      BitBtn2(this, "BitBtn2", 104, 48, 83, 25, "&No", bkNo) {
  SetBorderStyle(bsDialog);
  SetClientSize(194, 79);
  SetPosition(poScreenCenter);
  SetFont(TFont{});
  SetColor(clRed);
  BitBtn1.SetDefault(true);
  BitBtn2.SetCancel(true);
  BitBtn1.OnClick = [this] { BitBtn1Click(); };
  OnShow = [this] { FormShow(); };
}

// Yes: a start with 0 minutes is the Manager's cancel. Its log line goes to the
// bottom of the log, unlike the start line.
void TCancelSessionForm::BitBtn1Click() {
  const int room = ManagerUseRoom(Edit1);
  if (room == 0) return;
  ManagerForm->ListBox1.Add(Format("Cancel Session in Room %d", room));
  // Slots are indexed by room number: room 12 fills slot 12 with Op1 = 12 and zeros after it. Code
  // is written last, when the operands are complete.
  TCommandSlot& slot = TimerForm->CommandSlots[room];
  slot.Op1 = static_cast<uint8_t>(room);
  slot.Op2 = slot.Op3 = slot.Op4 = slot.Op5 = 0;
  slot.Code = cmdStartSession;
}

void TCancelSessionForm::FormShow() { MessageBeep(0); }
