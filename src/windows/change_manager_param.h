#pragma once
// The change-Manager-parameter dialog: OK queues the command that sets the
// parameter of the list's current row.
#include "platform/ui/form.h"

class TChangeManagerParam : public TForm {
 public:
  TChangeManagerParam();

  // Controls, in declaration order.
  TLabel Label1;    // prompt, written by the list
  TEdit Edit1;      // new value, written by the list with the current value
  TBitBtn BitBtn1;  // OK
  TBitBtn BitBtn2;  // Cancel

  void BitBtn1Click();
};

extern TChangeManagerParam* ChangeManagerParam;
