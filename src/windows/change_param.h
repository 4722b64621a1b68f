#pragma once
#include "platform/ui/form.h"

class TChangeParam : public TForm {
 public:
  TChangeParam();
};

extern TChangeParam* ChangeParam;
