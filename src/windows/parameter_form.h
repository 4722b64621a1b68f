#pragma once
#include "platform/os/mutex.h"
#include "platform/ui/form.h"

class TParameterForm : public TForm {
 public:
  TParameterForm();
  void FormCreate();
  void ReleaseInstanceMutex();
};

extern TParameterForm* ParameterForm;
// The single-instance mutex, held from start-up until the main window closes.
extern HANDLE InstanceMutex;
