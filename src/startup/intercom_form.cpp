#include "startup/intercom_form.h"

TIntercomForm* IntercomForm = nullptr;

TIntercomForm::TIntercomForm() : TForm("IntercomForm", "Intercom Setup") {
  SetBorderStyle(bsDialog);
  SetClientSize(322, 218);
  SetPosition(poScreenCenter);
}
