#pragma once
#include "platform/ui/form.h"

class TStartSessionForm : public TForm {
 public:
  TStartSessionForm();
};

extern TStartSessionForm* StartSessionForm;
