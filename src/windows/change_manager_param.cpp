#include "windows/change_manager_param.h"

#include "engine/timer_form.h"
#include "platform/text/convert.h"
#include "windows/manager_params_form.h"

TChangeManagerParam* ChangeManagerParam = nullptr;

TChangeManagerParam::TChangeManagerParam()
    : TForm("ChangeManagerParam", "ChangeManagerParam"),
      Label1(this, "Label1", 24, 16, 0, 0, "Change Manager Parameter# xx to:"),
      Edit1(this, "Edit1", 200, 8, 57, 21, "", TTabOrder{0}),
      BitBtn1(this, "BitBtn1", 40, 48, 75, 25, "OK", bkOK, TTabOrder{1}),
      BitBtn2(this, "BitBtn2", 160, 48, 75, 25, "Cancel", bkCancel, TTabOrder{2}) {
  SetBorderStyle(bsDialog);
  SetClientSize(282, 91);
  SetPosition(poScreenCenter);
  SetColor(clBtnFace);
  SetFont(TFont{});
  BitBtn1.SetDefault(true);
  BitBtn2.SetCancel(true);
  BitBtn1.OnClick = [this] { BitBtn1Click(); };
}

// Slot 0 gets the command, operands first and Code last; a Manager-wide command not
// sent yet is replaced. The row is taken again now.
void TChangeManagerParam::BitBtn1Click() {
  const int32_t v = StrToIntLoose(Edit1.Text());
  TCommandSlot& slot = TimerForm->CommandSlots[ManagerSlot];
  // Grid rows count from 1 here and parameters from 0, so row 5 sends 4.
  slot.Op1 = static_cast<uint8_t>(ManagerParamsForm->StringGrid1.Row() - 1);
  // High byte first: 1000 is 0x03E8, so Op2 becomes 3 and Op3 232.
  slot.Op2 = static_cast<uint8_t>(v >> 8);
  slot.Op3 = static_cast<uint8_t>(v);
  slot.Op4 = 0;
  slot.Op5 = 0;
  slot.Code = cmdSetManagerParam;
}
