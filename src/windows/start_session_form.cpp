#include "windows/start_session_form.h"

TStartSessionForm* StartSessionForm = nullptr;

TStartSessionForm::TStartSessionForm() : TForm("StartSessionForm", "Start Session") {
  SetBorderStyle(bsDialog);
  SetClientSize(286, 167);
  SetPosition(poScreenCenter);
}
