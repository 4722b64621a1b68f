#pragma once
// The phone book's modal editor, and the two-column list that it, the number picker
// and the line-device selection show their rows in.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/comms/phonebook.h"
#include "platform/ui/form.h"

// A list of rows of two texts under a title row; the operator picks one row.
class TTwoColumnList : public TStringGrid {
 public:
  TTwoColumnList(TControl* parent, const std::string& name, int left, int top, int width,
                 int height, const std::string& title1, const std::string& title2);
  void SetRows(const std::vector<std::pair<std::string, std::string>>& rows);
  void SetRows(const std::vector<TPhonebookEntry>& entries);  // name and number
  int RowCountShown() const { return shown_; }
  // The picked row (0 = the first under the title), -1 when none is picked.
  int Picked() const;
  // As the operator's click on a row: runs OnClick.
  void Pick(int row);

 private:
  int shown_ = 0;
};

// The editor's window. Tests answering Application->ModalScript get it as the form
// shown and drive it through its controls like the operator.
class TPhonebookEditorForm : public TForm {
 public:
  explicit TPhonebookEditorForm(TApdPhonebook& phonebook);

  // Lists what the phone book holds.
  void ShowEntries();
  const std::vector<TPhonebookEntry>& Shown() const { return entries_; }

  // Handlers.
  void EntryListClick();  // a picked entry goes into the edits (what fits), for a change
  void AddButtonClick();
  void ChangeButtonClick();
  void RemoveButtonClick();

  TTwoColumnList EntryList;
  TLabel Label1;
  TEdit NameEdit;
  TLabel Label2;
  TEdit NumberEdit;
  TBitBtn AddButton;
  TBitBtn ChangeButton;
  TBitBtn RemoveButton;
  TBitBtn CloseButton;

 private:
  // Runs one change: a refusal gets a box saying why, a failed write the standard
  // error box (the file keeps what it had, the edits keep what was typed); the list
  // then shows the phone book as it is.
  void Apply(const std::function<void()>& change);
  // The picked entry; a box and nullptr when none is picked.
  const TPhonebookEntry* PickedEntry();

  TApdPhonebook& phonebook_;
  std::vector<TPhonebookEntry> entries_;
};

class TApdPhonebookEditor {
 public:
  TApdPhonebook* Phonebook = nullptr;
  // Opens the phone book afresh (creating its file when it does not exist), shows the
  // editor modally and closes the phone book at the end. When the phone book cannot
  // be opened (a missing or read-only folder, a damaged file) the standard error box
  // says why and the result is false.
  bool Execute();
};
