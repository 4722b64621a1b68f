#include "windows/start_session_form.h"

#include "engine/timer_form.h"
#include "platform/os/beep.h"
#include "platform/text/convert.h"
#include "platform/text/format.h"
#include "startup/setup_form.h"
#include "windows/manager_form.h"

TStartSessionForm* StartSessionForm = nullptr;

int ManagerUseRoom(const TEdit& roomEdit) {
  if (roomEdit.ReadOnly()) return 0;
  const int room = StrToIntLoose(roomEdit.Text());
  // Rooms 1 and 64 pass, 0 and 65 give 0. The caller can therefore index the engine's per-room
  // data with a nonzero result, and a start never lands in slot 0, which takes the Manager's own
  // commands.
  return room >= 1 && room <= RoomCount ? room : 0;
}

TStartSessionForm::TStartSessionForm()
    : TForm("StartSessionForm", "Start Session"),
      Label1(this, "Label1", 8, 24, 0, 0, "Start Session in Room#  "),
      Edit1(this, "Edit1", 128, 16, 41, 21, "Edit1", TTabOrder{0}),
      Label2(this, "Label2", 174, 24, 0, 0, "for "),
      Edit2(this, "Edit2", 192, 16, 33, 21, "0", TTabOrder{1}),
      Label3(this, "Label3", 232, 24, 0, 0, "Minutes?"),
      CheckBox1(this, "CheckBox1", 104, 48, 81, 17, "Use Facial?", TTabOrder{4}),
      BitBtn1(this, "BitBtn1", 48, 80, 75, 25, "&Yes", bkYes, TTabOrder{2}),
      BitBtn2(this, "BitBtn2", 168, 80, 75, 25, "&No", bkNo, TTabOrder{3}),
      CheckBox2(this, "CheckBox2", 96, 120, 129, 17, "Use Kavimerot Red?", TTabOrder{5}),
      CheckBox3(this, "CheckBox3", 96, 136, 121, 17, "Use Kavimerot IR?", TTabOrder{6}) {
  SetBorderStyle(bsDialog);
  SetClientSize(286, 167);
  SetPosition(poScreenCenter);
  SetFont(TFont{});
  SetColor(clRed);
  // Named by what it holds: the label before it ("for ") reads as a sentence, not a name.
  Edit2.SetAccessibleName("Minutes");
  CheckBox1.SetChecked(true);
  CheckBox2.SetVisible(false);
  CheckBox3.SetVisible(false);
  BitBtn1.SetDefault(true);
  BitBtn2.SetCancel(true);
  BitBtn1.OnClick = [this] { BitBtn1Click(); };
  OnShow = [this] { FormShow(); };
}

// Yes: queues the start command in the room's slot, Code last. The lamp options
// count only when the opener showed the red option box; a room with a facial unit
// always gets the facial command.
void TStartSessionForm::BitBtn1Click() {
  const int room = ManagerUseRoom(Edit1);
  if (room == 0) return;
  int minutes = StrToIntLoose(Edit2.Text());
  // A time outside the range becomes 0, not the nearest limit: with a maximum of 20, a typed 25
  // gives 0. The optHasMinutes test and the log line below use this corrected value.
  if (minutes > TimerForm->BedMaxTime[room]) minutes = 0;
  if (minutes < 0) minutes = 0;

  TCommandSlot& slot = TimerForm->CommandSlots[room];
  slot.Op1 = static_cast<uint8_t>(room);
  slot.Op2 = static_cast<uint8_t>(minutes);
  const bool lampOptions = CheckBox2.Visible();
  // The option bits are added to the start mode, also to one out of range.
  uint8_t op3 = SetupForm->StartMode;
  if (lampOptions) {
    if (CheckBox2.Checked()) op3 += optRed;
    if (CheckBox3.Checked()) op3 += optIr;
    if (CheckBox1.Checked()) op3 += optFacial;
    if (minutes != 0) op3 += optHasMinutes;
  }
  slot.Op3 = op3;
  slot.Op4 = SetupForm->Delay;
  slot.Op5 = 0;
  ManagerForm->ListBox1.Insert(0,
                               Format("Start Session in Room %d for %d minutes ", room, minutes));
  // The facial unit is tested first, so a room that also has lamp options gets the facial command,
  // with its option bits still in Op3.
  if (TimerForm->BedFacial[room] != 0) {
    if (CheckBox1.Checked()) slot.Op3 += optFacialRoom;
    slot.Code = cmdStartSessionFacial;
  } else if (lampOptions) {
    slot.Code = cmdStartSessionOptions;
  } else {
    slot.Code = cmdStartSession;
  }
}

void TStartSessionForm::FormShow() { MessageBeep(0); }
