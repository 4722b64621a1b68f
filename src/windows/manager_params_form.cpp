#include "windows/manager_params_form.h"

#include "engine/timer_form.h"
#include "platform/text/format.h"
#include "windows/change_manager_param.h"
#include "windows/manager_form.h"

TManagerParamsForm* ManagerParamsForm = nullptr;

TManagerParamsForm::TManagerParamsForm()
    : TForm("ManagerParamsForm", "Manager"),
      StringGrid1(this, "StringGrid1", 139 - 8 - 130, 0, 130, 408, 2, 65, 1, 1) {
  SetBorderIcons(biSystemMenu);
  SetSize(139, 442);
  SetColor(clBtnFace);
  SetScaled(false);
  SetFont(TFont{});
  StringGrid1.SetAlign(alRight);
  StringGrid1.SetColWidth(0, 40);
  StringGrid1.SetColWidth(1, 71);
  StringGrid1.SetDefaultRowHeight(18);
  StringGrid1.SetAccessibleName("Manager Parameters");
  StringGrid1.Select(1, 1);  // the current cell starts at parameter 0
  StringGrid1.OnClick = [this] { StringGrid1Click(); };
  // A row opens its change dialog from either column, the fixed index column too.
  StringGrid1.OnFixedCellClick = [this](int, int row) {
    if (row > 0) StringGrid1.Select(1, row);
  };
}

// The log line goes in before the dialog opens, whatever the operator then chooses.
void TManagerParamsForm::StringGrid1Click() {
  const int i = StringGrid1.Row() - 1;
  if (i < 0 || i >= ManagerParamCount) return;  // the header row names no parameter
  ChangeManagerParam->Label1.SetCaption(Format("Change Manager Parameter# %d to:", i));
  ChangeManagerParam->Edit1.SetText(
      Format("%u", static_cast<unsigned>(TimerForm->ManagerParams[i])));
  ManagerForm->ListBox1.Add(Format("Change Parameter %d", i));
  ChangeManagerParam->ShowModal();
}
