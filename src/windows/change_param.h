#pragma once
// The change-parameter dialog, with two openers that it tells apart by how it is
// shown:
// - the bed parameter window calls ShowModalForBed: OK confirms the change for the
//   engine (ParamChangeRequest := 1; the engine sends the confirmed bed, parameter
//   and entry);
// - the direct access window sets Label1 and Edit1 and calls plain ShowModal: OK only
//   closes with mrOk, and that window takes Edit1's text itself.
#include <cstdint>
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
  // The last bed-parameter change confirmed with OK: the bed and parameter fields as
  // they stood and the entry text. Held apart from the engine's fields and Edit1, so
  // that a later click cannot alter a change the engine has not finished sending.
  const std::string& ConfirmedEntry() const { return confirmed_entry_; }
  uint8_t ConfirmedBed() const { return confirmed_bed_; }
  uint8_t ConfirmedNo() const { return confirmed_no_; }

 private:
  bool bed_use_ = false;
  std::string confirmed_entry_;
  uint8_t confirmed_bed_ = 0, confirmed_no_ = 0;
};

extern TChangeParam* ChangeParam;
