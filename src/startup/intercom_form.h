#pragma once
#include "platform/ui/form.h"

class TIntercomForm : public TForm {
 public:
  TIntercomForm();
};

extern TIntercomForm* IntercomForm;
