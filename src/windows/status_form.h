#pragma once
#include "platform/ui/form.h"

class TStatusForm : public TForm {
 public:
  TStatusForm();
};

extern TStatusForm* StatusForm;
