#pragma once
// The Manager parameter list: the Manager's 64 parameters as the engine last read
// them, row i+1 holding parameter i. A click on a row opens the change dialog.
#include "platform/ui/form.h"

class TManagerParamsForm : public TForm {
 public:
  TManagerParamsForm();

  TStringGrid StringGrid1;  // column 0: index, column 1: value

  void StringGrid1Click();
};

extern TManagerParamsForm* ManagerParamsForm;
