#pragma once
// The cancel-session dialog. Opened by the Manager access window it queues the
// room's cancel command; opened by the direct access window it only answers.
#include "platform/ui/form.h"

class TCancelSessionForm : public TForm {
 public:
  TCancelSessionForm();

  // Controls, in declaration order.
  TLabel Label1;
  TEdit Edit1;  // room number
  TLabel Label2;
  TBitBtn BitBtn1;  // Yes
  TBitBtn BitBtn2;  // No

  // Handlers.
  void BitBtn1Click();
  void FormShow();
};

extern TCancelSessionForm* CancelSessionForm;
