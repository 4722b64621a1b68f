#include "windows/change_manager_param.h"

TChangeManagerParam* ChangeManagerParam = nullptr;

TChangeManagerParam::TChangeManagerParam() : TForm("ChangeManagerParam", "ChangeManagerParam") {
  SetBorderStyle(bsDialog);
  SetClientSize(282, 91);
  SetPosition(poScreenCenter);
}
