#pragma once
// The Manager restart window: a progress bar that the engine moves while the
// Manager restarts after a firmware download. It cannot be closed by the operator.
#include "platform/ui/form.h"

class TManagerRestart : public TForm {
 public:
  TManagerRestart();

  TLabel Label1;
  TProgressBar ProgressBar1;
};

extern TManagerRestart* ManagerRestart;
