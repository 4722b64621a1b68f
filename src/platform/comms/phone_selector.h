#pragma once
// The modal phone-number picker: the operator types a number or takes one from the
// phone book's entries.
#include <string>

#include "platform/comms/phonebook_editor.h"
#include "platform/ui/form.h"

class TApdPhonebook;

// The picker's window. Tests answering Application->ModalScript get it as the form
// shown and drive it through its controls like the operator.
class TPhoneNumberSelectorForm : public TForm {
 public:
  TPhoneNumberSelectorForm(const std::vector<TPhonebookEntry>& entries, const std::string& number);
  void EntryListClick();  // a picked entry's number goes into the number field

  TLabel Label1;
  TEdit NumberEdit;
  TTwoColumnList EntryList;
  TBitBtn OkButton;
  TBitBtn CancelButton1;

 private:
  std::vector<TPhonebookEntry> entries_;
};

class TApdPhoneNumberSelector {
 public:
  TApdPhonebook* Phonebook = nullptr;
  // True when the operator confirmed and the number, trailing blanks removed, is
  // not empty and dialable (a box says why not); SelectedNumber then holds it. The
  // field takes at most the editor's 20 characters.
  bool Execute();
  std::string SelectedNumber;
};
