#include "windows/manager_restart.h"

TManagerRestart* ManagerRestart = nullptr;

TManagerRestart::TManagerRestart()
    : TForm("ManagerRestart", "Manager Restart"),
      Label1(this, "Label1", 56, 16, 0, 0, "Please wait.........restarting Manager"),
      ProgressBar1(this, "ProgressBar1", 8, 48, 257, 13) {
  SetBorderStyle(bsDialog);
  SetBorderIcons(0);
  SetClientSize(274, 68);
  SetPosition(poScreenCenter);
  SetFont(TFont{});
  ProgressBar1.SetRange(0, 100);
  ProgressBar1.SetAccessibleName("Restarting Manager");
}
