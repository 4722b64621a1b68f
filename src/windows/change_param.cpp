#include "windows/change_param.h"

#include "engine/timer_form.h"

TChangeParam* ChangeParam = nullptr;

TChangeParam::TChangeParam()
    : TForm("ChangeParam", "Change Parameter Data"),
      BitBtn1(this, "BitBtn1", 32, 72, 75, 25, "OK", bkOK, TTabOrder{0}),
      BitBtn2(this, "BitBtn2", 152, 72, 75, 25, "Cancel", bkCancel, TTabOrder{1}),
      Label1(this, "Label1", 8, 16, 0, 0, "Label1"),
      Edit1(this, "Edit1", 104, 40, 41, 21, "", TTabOrder{2}) {
  SetBorderStyle(bsDialog);
  SetClientSize(253, 114);
  SetPosition(poScreenCenter);
  SetFont(TFont{});
  Label1.SetAlignment(taCenter);
  BitBtn1.SetDefault(true);
  BitBtn2.SetCancel(true);
  BitBtn1.OnClick = [this] { BitBtn1Click(); };
}

void TChangeParam::BitBtn1Click() {
  if (!bed_use_) return;
  confirmed_entry_ = Edit1.Text();
  confirmed_bed_ = TimerForm->ParamChangeBed;
  confirmed_no_ = TimerForm->ParamChangeNo;
  // Set last, once the confirmed copies are complete.
  TimerForm->ParamChangeRequest = 1;
}

int TChangeParam::ShowModalForBed(bool masked) {
  struct BedUse {
    TChangeParam& d;
    bool masked;
    // Runs on return and also when ShowModal throws, so neither the flag nor the mask carries over
    // to a plain showing.
    ~BedUse() {
      d.bed_use_ = false;
      d.Edit1.SetPasswordChar('\0');
      if (masked) d.Edit1.SetText("");
    }
  } use{*this, masked};
  bed_use_ = true;
  Edit1.SetPasswordChar(masked ? '*' : '\0');
  return ShowModal();
}
