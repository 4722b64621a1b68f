#include "platform/comms/phone_selector.h"

#include "platform/comms/phonebook.h"
#include "platform/os/profile.h"
#include "platform/ui/application.h"

TPhoneNumberSelectorForm::TPhoneNumberSelectorForm(const std::vector<TPhonebookEntry>& entries,
                                                   const std::string& number)
    : TForm("PhoneNumberSelector", "Select Phone Number"),
      Label1(this, "Label1", 8, 12, 0, 0, "&Number to dial:"),
      NumberEdit(this, "NumberEdit", 96, 8, 209, 21, number),
      EntryList(this, "EntryList", 8, 40, 297, 169, "Name", "Number"),
      OkButton(this, "OkButton", 64, 220, 89, 25, "OK", bkOK),
      CancelButton1(this, "CancelButton1", 160, 220, 89, 25, "Cancel", bkCancel),
      entries_(entries) {
  SetBorderStyle(bsDialog);
  SetClientSize(313, 253);
  SetPosition(poScreenCenter);
  SetColor(clBtnFace);
  SetFont(TFont{});
  Label1.SetFocusControl(&NumberEdit);
  NumberEdit.SetMaxLength(TApdPhonebook::MaxEditLength);
  OkButton.SetDefault(true);
  CancelButton1.SetCancel(true);
  EntryList.SetAccessibleName("Phone Book");
  EntryList.SetRows(entries_);
  EntryList.OnClick = [this] { EntryListClick(); };
}

// A stored number longer than the field holds is refused, not cut: a cut number
// would dial someone else. The field is emptied, so that an OK right after the
// refusal (Enter on the row goes on to OK) dials nothing, not the number before.
void TPhoneNumberSelectorForm::EntryListClick() {
  const int i = EntryList.Picked();
  if (i < 0) return;
  const std::string& number = entries_[i].Number;
  if (Utf8Length(number) > TApdPhonebook::MaxEditLength) {
    NumberEdit.SetText("");
    Application->MessageBox(
        "The number \"" + number + "\" cannot be dialled. " + NumberLengthRule(),
        "Select Phone Number", MB_OK | MB_ICONWARNING);
    return;
  }
  NumberEdit.SetText(number);
}

// The phone book is read when the picker starts; one that cannot be read is reported
// and the operator can still type a number.
bool TApdPhoneNumberSelector::Execute() {
  std::vector<TPhonebookEntry> entries;
  if (Phonebook && !Phonebook->FileName().empty()) {
    try {
      // Drops a profile that is still loaded; Entries then opens the file again and gives what it
      // holds now.
      Phonebook->Close();
      entries = Phonebook->Entries();
    } catch (const Exception& e) {
      Application->ShowException(e.Message());
    }
    Phonebook->Close();
  }
  TPhoneNumberSelectorForm form(entries, SelectedNumber);
  if (form.ShowModal() != mrOk) return false;
  std::string number = form.NumberEdit.Text();
  // For a text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so everything
  // is erased.
  number.erase(number.find_last_not_of(' ') + 1);
  if (number.empty()) return false;
  // Refused here, before any dial: a stored number may hold what the editor refuses.
  if (!IsDialableNumber(number)) {
    Application->MessageBox(
        "The number \"" + number + "\" cannot be dialled. " + DialableNumberRule(),
        "Select Phone Number", MB_OK | MB_ICONWARNING);
    return false;
  }
  SelectedNumber = number;
  return true;
}
