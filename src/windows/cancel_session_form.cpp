#include "windows/cancel_session_form.h"

TCancelSessionForm* CancelSessionForm = nullptr;

TCancelSessionForm::TCancelSessionForm() : TForm("CancelSessionForm", "Cancel Session") {
  SetBorderStyle(bsDialog);
  SetClientSize(194, 79);
  SetPosition(poScreenCenter);
}
