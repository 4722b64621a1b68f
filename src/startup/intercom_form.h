#pragma once
// The intercom options dialog: its two groups hold Before and After between a load
// and the Setup dialog's Intercom Setup button.
#include "platform/ui/form.h"

class TIntercomForm : public TForm {
 public:
  TIntercomForm();

  TRadioGroup RadioGroup1;
  TRadioGroup RadioGroup2;
  TBitBtn BitBtn1;
};

extern TIntercomForm* IntercomForm;
