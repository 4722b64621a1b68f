/*
 * Shows the phone book in a modal window and turns button clicks into changes of it. Execute
 * reopens the book, runs the form and closes the book on the way out. The form keeps entries_ in
 * step with the rows of the list, so a picked row number serves as an index into it. Add, Change
 * and Remove go through Apply, which reports failures and then lists the entries anew.
 */
#include "platform/comms/phonebook_editor.h"

#include "platform/os/profile.h"
#include "platform/ui/application.h"

namespace {

constexpr const char* kCaption = "Phone Book";

// Closes the phone book however the window ends.
struct ClosePhonebook {
  TApdPhonebook& book;
  ~ClosePhonebook() { book.Close(); }
};

}  // namespace

// ---- TTwoColumnList ----------------------------------------------------------

TTwoColumnList::TTwoColumnList(TControl* parent, const std::string& name, int left, int top,
                               int width, int height, const std::string& title1,
                               const std::string& title2)
    : TStringGrid(parent, name, left, top, width, height, 2, 1, 0, 1) {
  // The columns share what is left after 24 pixels: a width of 392 gives 184 each, and 297 gives
  // 136 because the division rounds down.
  const int half = (width - 24) / 2;
  SetColWidth(0, half);
  SetColWidth(1, half);
  SetDefaultRowHeight(20);
  SetCell(0, 0, title1);
  SetCell(1, 0, title2);
}

void TTwoColumnList::SetRows(const std::vector<std::pair<std::string, std::string>>& rows) {
  // Counts data rows without the title, so data row i sits in grid row i + 1. An empty list still
  // keeps its title row.
  shown_ = static_cast<int>(rows.size());
  SetRowCount(shown_ + 1);
  for (int i = 0; i < shown_; ++i) {
    SetCell(0, i + 1, rows[i].first);
    SetCell(1, i + 1, rows[i].second);
  }
}

void TTwoColumnList::SetRows(const std::vector<TPhonebookEntry>& entries) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const TPhonebookEntry& e : entries) rows.emplace_back(e.Name, e.Number);
  SetRows(rows);
}

// Grid row 0 is the title and gives -1. With three rows shown, grid row 3 gives 2 and grid row 4
// gives -1; with none shown the result is -1 whatever the grid has selected.
int TTwoColumnList::Picked() const {
  const int row = Row() - 1;
  return row >= 0 && row < shown_ ? row : -1;
}

void TTwoColumnList::Pick(int row) { Select(0, row + 1); }

// ---- TPhonebookEditorForm ----------------------------------------------------

TPhonebookEditorForm::TPhonebookEditorForm(TApdPhonebook& phonebook)
    : TForm("PhonebookEditor", kCaption),
      EntryList(this, "EntryList", 8, 8, 392, 217, "Name", "Number"),
      Label1(this, "Label1", 8, 240, 0, 0, "&Name:"),
      NameEdit(this, "NameEdit", 64, 236, 153, 21),
      Label2(this, "Label2", 8, 268, 0, 0, "N&umber:"),
      NumberEdit(this, "NumberEdit", 64, 264, 153, 21),
      AddButton(this, "AddButton", 232, 234, 81, 25, "&Add"),
      ChangeButton(this, "ChangeButton", 320, 234, 81, 25, "&Change"),
      RemoveButton(this, "RemoveButton", 232, 262, 81, 25, "&Remove"),
      CloseButton(this, "CloseButton", 320, 262, 81, 25, "Close", bkOK),
      phonebook_(phonebook) {
  SetBorderStyle(bsDialog);
  SetClientSize(408, 296);
  SetPosition(poScreenCenter);
  SetColor(clBtnFace);
  SetFont(TFont{});
  Label1.SetFocusControl(&NameEdit);
  Label2.SetFocusControl(&NumberEdit);
  NameEdit.SetMaxLength(TApdPhonebook::MaxEditLength);
  NumberEdit.SetMaxLength(TApdPhonebook::MaxEditLength);
  CloseButton.SetCancel(true);
  EntryList.SetAccessibleName("Entries");
  EntryList.OnClick = [this] { EntryListClick(); };
  AddButton.OnClick = [this] { AddButtonClick(); };
  ChangeButton.OnClick = [this] { ChangeButtonClick(); };
  RemoveButton.OnClick = [this] { RemoveButtonClick(); };
  // Comes last, when the list has its columns and phonebook_ is bound.
  ShowEntries();
}

// Both copies are replaced together; refreshing one alone would make Picked() index the wrong
// entry. Pointers into the former entries_ end here.
void TPhonebookEditorForm::ShowEntries() {
  entries_ = phonebook_.Entries();
  EntryList.SetRows(entries_);
}

// A stored name or number longer than its field is not put there cut: a change would
// write the cut text back. That field is left empty and a box says why.
void TPhonebookEditorForm::EntryListClick() {
  const int i = EntryList.Picked();
  if (i < 0) return;
  const TPhonebookEntry& entry = entries_[i];
  // Lengths are counted in characters, not bytes. A read gives at most 21, so a result of 21 means
  // that the stored text has at least that many.
  const bool name_fits = Utf8Length(entry.Name) <= TApdPhonebook::MaxEditLength;
  const bool number_fits = Utf8Length(entry.Number) <= TApdPhonebook::MaxEditLength;
  NameEdit.SetText(name_fits ? entry.Name : "");
  NumberEdit.SetText(number_fits ? entry.Number : "");
  std::string why;
  if (!name_fits) {
    why = "The name '" + entry.Name + "' is too long to change here. " +
          phonebook_.RefusalText(TPhonebookRefusal::NameTooLong, entry.Name);
  }
  if (!number_fits) {
    // When both fields are too long, one box carries both sentences on separate lines.
    if (!why.empty()) why += "\n";
    why += "The number \"" + entry.Number + "\" is too long to change here. " + NumberLengthRule();
  }
  if (!why.empty()) Application->MessageBox(why, kCaption, MB_OK | MB_ICONWARNING);
}

// The pointer leads into entries_ and holds only until the next ShowEntries, so the handlers copy
// the name out of it.
const TPhonebookEntry* TPhonebookEditorForm::PickedEntry() {
  const int i = EntryList.Picked();
  if (i >= 0) return &entries_[i];
  Application->MessageBox("Please choose an entry in the list first.", kCaption,
                          MB_OK | MB_ICONINFORMATION);
  return nullptr;
}

void TPhonebookEditorForm::Apply(const std::function<void()>& change) {
  try {
    change();
    // Reached only when the change went through; an exception skips the clearing, so the operator
    // can correct the text and try again.
    NameEdit.SetText("");
    NumberEdit.SetText("");
  } catch (const EPhonebookRefused& e) {
    Application->MessageBox(e.Message(), kCaption, MB_OK | MB_ICONWARNING);
  } catch (const Exception& e) {
    Application->ShowException(e.Message());
  }
  // Runs after a failure too.
  ShowEntries();
}

void TPhonebookEditorForm::AddButtonClick() {
  Apply([this] { phonebook_.Add(NameEdit.Text(), NumberEdit.Text()); });
}

// The list says which entry is changed and the fields say what it becomes, so the name field may
// differ from the picked row.
void TPhonebookEditorForm::ChangeButtonClick() {
  const TPhonebookEntry* entry = PickedEntry();
  if (!entry) return;
  const std::string old_name = entry->Name;
  Apply([&] { phonebook_.Change(old_name, NameEdit.Text(), NumberEdit.Text()); });
}

void TPhonebookEditorForm::RemoveButtonClick() {
  const TPhonebookEntry* entry = PickedEntry();
  if (!entry) return;
  const std::string name = entry->Name;
  // Any answer but Yes leaves the phone book and the fields untouched.
  if (Application->MessageBox("Remove the entry '" + name + "' from the phone book?", kCaption,
                              MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return;
  }
  Apply([&] { phonebook_.Remove(name); });
}

// ---- TApdPhonebookEditor -----------------------------------------------------

bool TApdPhonebookEditor::Execute() {
  if (!Phonebook) return false;
  // Declared before the form, so it is destroyed after it and the book stays open for as long as
  // the form refers to it. It also covers the early return below.
  ClosePhonebook closer{*Phonebook};
  try {
    Phonebook->Close();  // read what the file holds now
    Phonebook->Open();
  } catch (const Exception& e) {
    Application->ShowException(e.Message());
    return false;
  }
  TPhonebookEditorForm form(*Phonebook);
  form.ShowModal();
  return true;
}
