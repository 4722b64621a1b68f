#include "windows/manager_params_form.h"

TManagerParamsForm* ManagerParamsForm = nullptr;

TManagerParamsForm::TManagerParamsForm() : TForm("ManagerParamsForm", "Manager") {
  SetBorderIcons(biSystemMenu);
  SetSize(139, 442);
}
