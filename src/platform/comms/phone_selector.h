#pragma once
// The modal phone-number picker: the operator types a number or takes one from the
// phone book's entries.
#include <string>

class TApdPhonebook;

class TApdPhoneNumberSelector {
 public:
  TApdPhonebook* Phonebook = nullptr;
  // True when the operator confirmed and the number, trailing blanks removed, is
  // not empty; SelectedNumber then holds it.
  bool Execute();
  std::string SelectedNumber;
};
