#include "windows/manager_restart.h"

TManagerRestart* ManagerRestart = nullptr;

TManagerRestart::TManagerRestart() : TForm("ManagerRestart", "Manager Restart") {
  SetBorderStyle(bsDialog);
  SetBorderIcons(0);
  SetClientSize(274, 68);
  SetPosition(poScreenCenter);
}
