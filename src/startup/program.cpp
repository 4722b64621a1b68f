/*
 * Owns the windows through their global pointers: CreateWindows fills them before the application
 * runs, and DestroyWindows deletes them and resets them to null. Handlers reach other windows
 * through these pointers, so a handler may run only once the windows it uses exist.
 */
#include "startup/program.h"

#include "engine/timer_form.h"
#include "platform/ui/application.h"
#include "startup/intercom_form.h"
#include "startup/main_form.h"
#include "startup/setup_form.h"
#include "windows/cancel_session_form.h"
#include "windows/change_manager_param.h"
#include "windows/change_param.h"
#include "windows/manager_form.h"
#include "windows/manager_params_form.h"
#include "windows/manager_restart.h"
#include "windows/parameter_form.h"
#include "windows/start_session_form.h"
#include "windows/status_form.h"
#include "windows/velto_direct.h"

void CreateWindows() {
  Form1 = new TForm1;
  Application->SetMainForm(Form1);
  SetupForm = new TSetupForm;
  TimerForm = new TTimerForm;
  ManagerForm = new TManagerForm;
  StartSessionForm = new TStartSessionForm;
  CancelSessionForm = new TCancelSessionForm;
  VeltoDirect = new TVeltoDirect;
  ParameterForm = new TParameterForm;  // runs the single-instance guard
  ChangeParam = new TChangeParam;
  ManagerParamsForm = new TManagerParamsForm;
  ChangeManagerParam = new TChangeManagerParam;
  StatusForm = new TStatusForm;
  ManagerRestart = new TManagerRestart;
  IntercomForm = new TIntercomForm;
  // Nothing is shown if the application was terminated during the creation above.
  if (!Application->Terminated()) Form1->Show();  // the only window visible at start
}

// Takes the pointer by reference so that the global itself becomes null. Deleting null does
// nothing, so windows that were never created need no check.
template <typename T>
static void Free(T*& form) {
  delete form;
  form = nullptr;
}

void DestroyWindows() {
  // Stopped first, so that no tick runs while the windows are being freed.
  if (TimerForm) TimerForm->Timer1.SetEnabled(false);
  Free(IntercomForm);
  Free(ManagerRestart);
  Free(StatusForm);
  Free(ChangeManagerParam);
  Free(ManagerParamsForm);
  Free(ChangeParam);
  Free(ParameterForm);
  Free(VeltoDirect);
  Free(CancelSessionForm);
  Free(StartSessionForm);
  Free(ManagerForm);
  Free(TimerForm);
  Free(SetupForm);
  Free(Form1);
  // Drops the pointer to Form1, which is deleted by now.
  Application->SetMainForm(nullptr);
}
