#pragma once
#include "platform/ui/form.h"

class TCancelSessionForm : public TForm {
 public:
  TCancelSessionForm();
};

extern TCancelSessionForm* CancelSessionForm;
