#pragma once
// The start-session dialog. Opened by the Manager access window it queues the
// room's start command; opened by the direct access window it only answers.
#include "platform/ui/form.h"

class TStartSessionForm : public TForm {
 public:
  TStartSessionForm();

  // Controls, in declaration order.
  TLabel Label1;
  TEdit Edit1;  // room number
  TLabel Label2;
  TEdit Edit2;  // minutes
  TLabel Label3;
  TCheckBox CheckBox1;  // "Use Facial?"
  TBitBtn BitBtn1;      // Yes
  TBitBtn BitBtn2;      // No
  TCheckBox CheckBox2;  // red lamp option
  TCheckBox CheckBox3;  // IR lamp option

  // Handlers.
  void BitBtn1Click();
  void FormShow();
};

extern TStartSessionForm* StartSessionForm;

// Both session dialogs learn their use from the room edit, which every opener sets:
// editable in Manager use, read-only in direct use (whose opener acts on the
// answer itself). Returns the room of a Manager-use Yes (1 to 64), else 0; a room
// outside 1 to 64 is refused without telling the operator.
int ManagerUseRoom(const TEdit& roomEdit);
