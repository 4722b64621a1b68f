#include "windows/change_param.h"

TChangeParam* ChangeParam = nullptr;

TChangeParam::TChangeParam() : TForm("ChangeParam", "Change Parameter Data") {
  SetBorderStyle(bsDialog);
  SetClientSize(253, 114);
  SetPosition(poScreenCenter);
}
