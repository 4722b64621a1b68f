#include "startup/setup_form.h"

TSetupForm* SetupForm = nullptr;

TSetupForm::TSetupForm() : TForm("SetupForm", "Setup") {
  SetBorderStyle(bsDialog);
  SetClientSize(447, 475);
  SetPosition(poScreenCenter);
}

void TSetupForm::LoadSettings() {}
