#pragma once
// The change-parameter dialog, with two openers that it tells apart by how it is
// shown:
// - the bed parameter window calls ShowModalForBed: OK confirms the change for the
//   engine (ParamChangeRequest := 1; the engine sends ConfirmedEntry());
// - the direct access window sets Label1 and Edit1 and calls plain ShowModal: OK only
//   closes with mrOk, and that window takes Edit1's text itself.
#include <string>

#include "platform/ui/form.h"

class TChangeParam : public TForm {
 public:
  TChangeParam();

  // Controls, in declaration order.
  TBitBtn BitBtn1;  // OK
  TBitBtn BitBtn2;  // Cancel
  TLabel Label1;    // prompt, written by the opener
  TEdit Edit1;      // new value, written by the opener with the current value

  // Handlers.
  void BitBtn1Click();

  // Shows the dialog modally in its bed-parameter use. A masked showing displays the
  // entry as '*'s and empties it afterwards, so the value never stays readable.
  int ShowModalForBed(bool masked);
  // The entry text of the last bed-parameter change confirmed with OK. Held apart
  // from Edit1 so that a later showing cannot alter a change the engine has not
  // sent yet.
  const std::string& ConfirmedEntry() const { return confirmed_entry_; }

 private:
  bool bed_use_ = false;
  std::string confirmed_entry_;
};

extern TChangeParam* ChangeParam;
