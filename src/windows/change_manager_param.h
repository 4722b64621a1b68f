#pragma once
#include "platform/ui/form.h"

class TChangeManagerParam : public TForm {
 public:
  TChangeManagerParam();
};

extern TChangeManagerParam* ChangeManagerParam;
