#include "windows/status_form.h"

TStatusForm* StatusForm = nullptr;

TStatusForm::TStatusForm() : TForm("StatusForm", "Comms Status") {
  SetBorderStyle(bsSingle);
  SetBorderIcons(biSystemMenu | biMinimize);
  SetClientSize(597, 100);
}
