#pragma once
#include "platform/ui/form.h"

class TManagerRestart : public TForm {
 public:
  TManagerRestart();
};

extern TManagerRestart* ManagerRestart;
