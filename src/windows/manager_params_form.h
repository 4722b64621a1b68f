#pragma once
#include "platform/ui/form.h"

class TManagerParamsForm : public TForm {
 public:
  TManagerParamsForm();
};

extern TManagerParamsForm* ManagerParamsForm;
