#pragma once
#include "platform/ui/form.h"

class TManagerForm : public TForm {
 public:
  TManagerForm();
};

extern TManagerForm* ManagerForm;
