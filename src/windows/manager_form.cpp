#include "windows/manager_form.h"

TManagerForm* ManagerForm = nullptr;

TManagerForm::TManagerForm() : TForm("ManagerForm", "Manager Access") {
  SetBorderStyle(bsSingle);
  SetBorderIcons(biSystemMenu | biMinimize);
  SetClientSize(597, 396);
  SetPosition(poScreenCenter);
}
