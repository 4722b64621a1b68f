#include "windows/parameter_form.h"

#include "platform/ui/application.h"

TParameterForm* ParameterForm = nullptr;
HANDLE InstanceMutex = 0;

TParameterForm::TParameterForm() : TForm("ParameterForm", "Timer Parameter Access") {
  SetBorderIcons(biSystemMenu | biMinimize);
  SetSize(541, 375);
  SetPosition(poScreenCenter);
  SetColor(clBtnFace);
  FormCreate();
}

// The single-instance guard.
void TParameterForm::FormCreate() {
  InstanceMutex = CreateMutexA(nullptr, true, "Velto2000");
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    if (InstanceMutex) CloseHandle(InstanceMutex);
    Application->MessageBox("Velto 2000 Already Loaded", Application->Title(), MB_OK);
    Application->Terminate();
  }
}

void TParameterForm::ReleaseInstanceMutex() {
  ReleaseMutex(InstanceMutex);  // an empty handle fails, and that is ignored
  CloseHandle(InstanceMutex);
}
