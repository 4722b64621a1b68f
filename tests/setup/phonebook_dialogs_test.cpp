// The phone-book editor behind the Setup dialog's Phone Book button, and the number
// picker, on real files.
#include <sys/stat.h>

#include <QTableView>
#include <QTest>
#include <QWidget>

#include "platform/comms/phone_selector.h"
#include "platform/comms/phonebook_editor.h"
#include "setup/setup_env.h"

namespace {

// Runs the phone-book editor and the number picker against INI files in a temporary folder and
// checks what the operator sees and what ends up on disk. Each test points the program's working
// folder at its folder through the registry store and stores a script in Modal before opening a
// window. The script runs while Execute or ShowModal is still in progress, so it copies field
// texts and lists into locals that are compared after the window has closed. A script that returns
// mrNone leaves the outcome to the button it clicked. Message boxes pile up in Application->Boxes
// until cleared, which is why loops and second rounds clear them first.
const char* const kOffice =
    "[Index]\n"
    "Office=#\n"
    "\n"
    "[Defaults]\n"
    "_Entries=1\n"
    "\n"
    "[Office]\n"
    "Number=12345\n";

class PhonebookDialogTest : public SetupTest {
 protected:
  // The working folder: a native folder named by the application-path entry.
  void UseFolder(const std::string& folder) {
    // The store is REGEDIT4 text, where a backslash inside quotes is an escape, so each one is
    // doubled: a\b is written as a\\b. Other characters pass through unchanged.
    std::string escaped;
    for (char ch : folder) escaped += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
    WriteStore(Section(kAppPathKey, "\"Path\"=\"" + escaped + "\"\n"));
    // The reload has to follow the write, so that the dialog's settings come from the new entry.
    // WriteStore replaces the whole store, which leaves the path as its only section.
    Dialog().LoadSettings();
  }
  std::string File() const { return temp / "VeltoPhoneBook.INI"; }

  // Runs the editor with `edit` driving its window, then closes it.
  void RunEditor(const std::function<void(TPhonebookEditorForm&)>& edit) {
    // The script takes a copy of `edit`, because Modal outlives this call. What `edit` itself
    // captured by reference belongs to the caller, so a test must set a new script before it opens
    // another window once those locals are gone. The cast throws if a window other than the editor
    // appears.
    Modal = [edit](TForm& form) {
      auto& editor = dynamic_cast<TPhonebookEditorForm&>(form);
      edit(editor);
      editor.CloseButton.Click();
      return mrNone;
    };
    // True says that the editor opened and was closed, not that anything was saved: tests whose
    // additions are refused pass through here too.
    EXPECT_TRUE(Dialog().ApdPhonebookEditor1.Execute());
  }

  TempFolder temp;
};

// Fills the fields directly, without key events, and presses Add. Nothing is returned: a refusal
// shows only in the boxes, the list and the file.
void Add(TPhonebookEditorForm& editor, const std::string& name, const std::string& number) {
  editor.NameEdit.SetText(name);
  editor.NumberEdit.SetText(number);
  editor.AddButton.Click();
}

TEST_F(PhonebookDialogTest, PhoneBookAddsOfficeThroughTheEditorAndClosesSetupUnsaved) {
  UseFolder(temp.Path());
  // Taken after UseFolder, which itself rewrites the store; an earlier copy would differ from the
  // final one for that reason alone.
  const std::string store = ReadText(StorePath());
  int setup_result = 0;
  // One script serves two nested windows. It is first called for the Setup dialog, and the click
  // on BitBtn3 calls it again for the editor before the first call has returned; the form's
  // address tells them apart.
  Modal = [&](TForm& form) {
    if (&form == SetupForm) {
      Dialog().BitBtn3.Click();
      // Read after Click returns, when the editor has already run and closed, so this is the
      // result that the button left on the dialog.
      setup_result = Dialog().ModalResult();
      return mrNone;
    }
    auto& editor = dynamic_cast<TPhonebookEditorForm&>(form);
    EXPECT_EQ(ReadText(File()), "[Index]\n\n[Defaults]\n_Entries=0\n") << "created on opening";
    Add(editor, "Office", "12345");
    Screenshot(editor, "phonebook_editor");
    editor.CloseButton.Click();
    return mrNone;
  };
  EXPECT_EQ(Dialog().ShowModal(), mrRetry);
  EXPECT_EQ(setup_result, mrRetry);
  // A window's name is recorded before its script runs, so the outer dialog comes first although
  // the editor finishes first.
  EXPECT_EQ(shown, (std::vector<std::string>{"SetupForm", "PhonebookEditor"}));
  EXPECT_EQ(ReadText(File()), kOffice);
  EXPECT_TRUE(Application->Boxes.empty());
  EXPECT_EQ(ReadText(StorePath()), store) << "the Setup dialog closes without saving";
  EXPECT_FALSE(Dialog().ApdPhonebook1.IsOpen()) << "closed when the editor ends";
}

TEST_F(PhonebookDialogTest, TheEditorRefusesWhatThePhoneBookMayNotHold) {
  UseFolder(temp.Path());
  // _Entries is the count in use: a book that says 999 is full.
  const std::string full = std::string(kOffice).replace(std::string(kOffice).find("=1"), 2, "=999");
  // The refusals cover a name that differs from a stored one only in case, and a name of two
  // blanks, which counts as empty. The file text is part of the case because the full book needs
  // its own.
  struct Case {
    const char* name;
    std::string file, entry_name, number;
    std::string box;
  } cases[] = {
      {"a name Office already has", kOffice, "office", "999",
       "There is already an entry named 'office'."},
      {"an empty name", kOffice, "  ", "999", "Please enter a name for the entry."},
      {"an empty number", kOffice, "Home", "", "Please enter a telephone number for the entry."},
      {"a full phone book", full, "Home", "555",
       "The phone book is full: it holds at most 999 entries."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case, so that no case depends on what the one before left behind.
    WriteText(File(), c.file);
    Application->Boxes.clear();
    std::vector<TPhonebookEntry> listed;
    RunEditor([&](TPhonebookEditorForm& editor) {
      Add(editor, c.entry_name, c.number);
      listed = editor.Shown();
      EXPECT_EQ(editor.NameEdit.Text(), c.entry_name) << "what was typed stays";
    });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
    EXPECT_EQ(ReadText(File()), c.file) << "the file is unchanged";
    // This holds for the full book too: the list shows the one entry that exists, although the
    // count says 999.
    EXPECT_EQ(listed, (std::vector<TPhonebookEntry>{{"Office", "12345"}}));
  }
}

// The operator types a number that carries a modem command, or one without a digit,
// with real key presses in the editor's window: it is refused with the rule, and the
// file keeps what it had.
TEST_F(PhonebookDialogTest, TheEditorRefusesANumberThatIsNotDialled) {
  UseFolder(temp.Path());
  WriteText(File(), kOffice);
  // The first text has characters that no dialling number may hold. The second consists of
  // permitted ones but has no digit. Both lead to the same box text.
  for (const char* bad : {"1~~~^MAT&F&W^M", "--()--"}) {
    SCOPED_TRACE(bad);
    Application->Boxes.clear();
    std::vector<TPhonebookEntry> listed;
    Modal = [&](TForm& form) {
      auto& editor = dynamic_cast<TPhonebookEditorForm&>(form);
      auto* name = editor.NameEdit.Native();
      auto* number = editor.NumberEdit.Native();
      // Mouse and key events are sent only once the window is on screen; before that, focus and
      // widget positions are not dependable.
      EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.Native()));
      QTest::mouseClick(name, Qt::LeftButton);
      QTest::keyClicks(name, "Modem");
      QTest::keyClick(name, Qt::Key_Tab);
      QTest::keyClicks(number, bad);
      QTest::mouseClick(editor.AddButton.Native(), Qt::LeftButton);
      listed = editor.Shown();
      // Both texts, of 14 and 6 characters, arrive whole: typing does not filter characters, and
      // the refusal comes only with the Add button.
      EXPECT_EQ(editor.NumberEdit.Text(), bad) << "what was typed stays";
      editor.CloseButton.Click();
      return mrNone;
    };
    EXPECT_TRUE(Dialog().ApdPhonebookEditor1.Execute());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{DialableNumberRule()});
    EXPECT_EQ(ReadText(File()), kOffice);
    EXPECT_EQ(listed, (std::vector<TPhonebookEntry>{{"Office", "12345"}}));
  }

  // Every dialling character is taken.
  Application->Boxes.clear();
  RunEditor([](TPhonebookEditorForm& editor) { Add(editor, "Home", "+1 (555) 12-3,W*#P!@T"); });
  EXPECT_TRUE(Application->Boxes.empty()) << BoxTexts().front();
}

// The picker holds its number to what the editor takes: typing stops at 20
// characters, and a stored number of 21 (all that a read gives of a longer one) is
// refused when picked, never cut. A typed number without a digit is refused at OK.
TEST_F(PhonebookDialogTest, ThePickerTakesOnlyANumberTheEditorWouldTake) {
  UseFolder(temp.Path());
  // 26 characters, of which a read gives the first 21, "0123456789 0123456789". That is one more
  // than the limit of 20, enough to recognise the number as too long.
  const std::string long_number = "0123456789 0123456789 0123";
  WriteText(File(),
            "[Index]\nFar=#\n\n[Defaults]\n_Entries=1\n\n[Far]\nNumber=" + long_number + "\n");
  TApdPhoneNumberSelector& picker = Dialog().ApdPhoneNumberSelector1;
  // A number is set beforehand so that an empty field after the pick proves that the pick emptied
  // it.
  picker.SelectedNumber = "555";
  std::string after_pick;
  Modal = [&](TForm& form) {
    auto& f = dynamic_cast<TPhoneNumberSelectorForm&>(form);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(f.Native()));
    f.EntryList.Pick(0);
    // Copied before the typing below fills the field again.
    after_pick = f.NumberEdit.Text();
    auto* edit = f.NumberEdit.Native();
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_End);
    // 25 digits are sent and the field keeps the first 20, so the picker returns
    // "12345678901234567890" and the last five are lost.
    QTest::keyClicks(edit, "1234567890123456789012345");
    QTest::mouseClick(f.OkButton.Native(), Qt::LeftButton);
    return mrNone;
  };
  EXPECT_TRUE(picker.Execute());
  EXPECT_EQ(after_pick, "") << "emptied, not cut";
  // Exactly one box, the one from the pick: pressing OK on the 20 typed digits adds none.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The number \"" + long_number.substr(0, 21) +
                                                 "\" cannot be dialled. " + NumberLengthRule()});
  EXPECT_EQ(picker.SelectedNumber, "12345678901234567890");

  Application->Boxes.clear();
  Modal = [&](TForm& form) {
    auto& f = dynamic_cast<TPhoneNumberSelectorForm&>(form);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(f.Native()));
    auto* edit = f.NumberEdit.Native();
    QTest::mouseClick(edit, Qt::LeftButton);
    // Selects the number from the previous round, which the field starts with, so that the typed
    // text replaces it. Without this the field would still contain digits.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "--()--");
    QTest::mouseClick(f.OkButton.Native(), Qt::LeftButton);
    return mrNone;
  };
  EXPECT_FALSE(picker.Execute());
  // A refused OK leaves the earlier selection as it was instead of emptying it.
  EXPECT_EQ(picker.SelectedNumber, "12345678901234567890");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The number \"--()--\" cannot be dialled. " +
                                                 DialableNumberRule()});
}

// A click on a list row with the mouse, as the operator picks an entry (row 0 is the
// first entry, below the titles).
void ClickEntry(TTwoColumnList& list, int row) {
  auto* table = static_cast<QTableView*>(list.Native());
  // The titles take up row 0 of the table's model, so entry 0 is model row 1.
  const QRect cell = table->visualRect(table->model()->index(row + 1, 0));
  // The click goes to the viewport because visualRect gives its rectangle in viewport coordinates,
  // not in those of the table with its frame.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

// Enter on a list row takes the entry and goes on to OK: on an entry whose number is
// refused, that OK must not dial what the field held before (the last number).
TEST_F(PhonebookDialogTest, EnterOnAStoredNumberTooLongDialsNothing) {
  UseFolder(temp.Path());
  WriteText(File(),
            "[Index]\nFar=#\n\n[Defaults]\n_Entries=1\n\n[Far]\nNumber=0123456789 0123456789 "
            "0123\n");
  TApdPhoneNumberSelector& picker = Dialog().ApdPhoneNumberSelector1;
  picker.SelectedNumber = "555";
  Modal = [&](TForm& form) {
    auto& f = dynamic_cast<TPhoneNumberSelectorForm&>(form);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(f.Native()));
    auto* list = static_cast<QTableView*>(f.EntryList.Native());
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    // The first Down lands on model row 1, the first entry, since row 0 holds the titles.
    EXPECT_EQ(list->currentIndex().row(), 1);
    QTest::keyClick(list, Qt::Key_Return);
    return mrNone;
  };
  EXPECT_FALSE(picker.Execute());
  EXPECT_EQ(picker.SelectedNumber, "555");
  // Only the pick speaks up. The OK that follows finds an emptied field and ends without a number
  // and without a second box, just as it does for a field of blanks.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The number \"0123456789 0123456789\" cannot be "
                                                 "dialled. " +
                                                 NumberLengthRule()});
}

// An entry whose stored name or number is longer than the editor's fields take is
// never put into them cut: a change would write the cut text back, renaming the
// entry or dialling someone else. The field stays empty, a box says why, and a
// change made without retyping it is refused; the file keeps what it had.
TEST_F(PhonebookDialogTest, TheEditorNeverCutsAStoredEntryToItsFields) {
  UseFolder(temp.Path());
  // Both exceed the limit of 20, with 25 and 26 characters; the boxes quote the first 21 of each.
  const std::string long_name(25, 'N'), long_number = "0123456789 0123456789 0123";
  // Each case has one part too long and the other intact: "Far" stays visible beside an empty
  // number, and "12345" beside an empty name. The refusal then names the part that is missing.
  struct Case {
    const char* name;
    std::string file;
    std::string shown_name, shown_number;  // the fields after the pick
    std::string box;
    const char* typed_number;  // typed before Change; nullptr: nothing typed
    std::string refusal;
  } cases[] = {
      {"a number longer than the field",
       "[Index]\nFar=#\n\n[Defaults]\n_Entries=1\n\n[Far]\nNumber=" + long_number + "\n", "Far", "",
       "The number \"" + long_number.substr(0, 21) + "\" is too long to change here. " +
           NumberLengthRule(),
       nullptr, "Please enter a telephone number for the entry."},
      {"a name longer than the field",
       "[Index]\n" + long_name + "=#\n\n[Defaults]\n_Entries=1\n\n[" + long_name +
           "]\nNumber=12345\n",
       "", "12345",
       "The name '" + long_name.substr(0, 21) +
           "' is too long to change here. A name may have at most 20 characters.",
       "777", "Please enter a name for the entry."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(File(), c.file);
    Application->Boxes.clear();
    std::string name_after_pick, number_after_pick;
    std::vector<std::string> boxes_after_pick;
    RunEditor([&](TPhonebookEditorForm& editor) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(editor.Native()));
      ClickEntry(editor.EntryList, 0);
      name_after_pick = editor.NameEdit.Text();
      number_after_pick = editor.NumberEdit.Text();
      // Copied before Change is pressed, to show that the first box comes from the pick and not
      // from the change.
      boxes_after_pick = BoxTexts();
      // With the name missing, a new number is typed so that there is a real change to save; the
      // missing name alone must stop it.
      if (c.typed_number) {
        auto* number = editor.NumberEdit.Native();
        QTest::mouseClick(number, Qt::LeftButton);
        // Selecting everything first makes the field read "777" instead of adding to the stored
        // "12345".
        QTest::keyClick(number, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(number, c.typed_number);
      }
      QTest::mouseClick(editor.ChangeButton.Native(), Qt::LeftButton);
    });
    EXPECT_EQ(name_after_pick, c.shown_name);
    EXPECT_EQ(number_after_pick, c.shown_number);
    EXPECT_EQ(boxes_after_pick, std::vector<std::string>{c.box});
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{c.box, c.refusal}));
    EXPECT_EQ(ReadText(File()), c.file) << "the file is unchanged";
  }
}

// A stored number that the editor would refuse is refused when it is picked to dial.
TEST_F(PhonebookDialogTest, ThePickerRefusesAStoredNumberThatIsNotDialled) {
  UseFolder(temp.Path());
  WriteText(File(),
            "[Index]\nModem=#\n\n[Defaults]\n_Entries=1\n\n[Modem]\nNumber=1~~~^MAT&F&W^M\n");
  TApdPhoneNumberSelector& picker = Dialog().ApdPhoneNumberSelector1;
  // The last number must survive the refusal, and a value set here makes a wrongly stored one
  // visible.
  picker.SelectedNumber = "555";
  Modal = [](TForm& form) {
    auto& f = dynamic_cast<TPhoneNumberSelectorForm&>(form);
    f.EntryList.Pick(0);
    QTest::mouseClick(f.OkButton.Native(), Qt::LeftButton);
    return mrNone;
  };
  EXPECT_FALSE(picker.Execute());
  EXPECT_EQ(picker.SelectedNumber, "555");
  // The stored text has 14 characters, so its length is no obstacle and the box gives the rule on
  // characters, not the one on length.
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"The number \"1~~~^MAT&F&W^M\" cannot be dialled. " +
                                     DialableNumberRule()});
}

// A phone book written on Windows, in its code page: the editor lists its names,
// and a change and an addition are written in that code page, the rest byte for byte.
// A name that the code page cannot hold is refused with the reason; nothing is lost.
TEST_F(PhonebookDialogTest, AWindows1252PhoneBookIsEditedInItsOwnEncoding) {
  UseFolder(temp.Path());
  // The umlauts are single bytes here, \xFC and \xE4, while the editor's texts are UTF-8 and use
  // two bytes for each. The CRLF line ends and the comment line are there to show that saving
  // keeps them.
  const std::string cp1252 =
      "[Index]\r\nM\xFCller=#\r\nOffice=#\r\n\r\n; f\xFCr sp\xE4ter\r\n[Defaults]\r\n"
      "_Entries=2\r\n\r\n[M\xFCller]\r\nNumber=030 1234\r\n\r\n[Office]\r\nNumber=12345\r\n";
  WriteText(File(), cp1252);
  std::vector<TPhonebookEntry> before, after;
  RunEditor([&](TPhonebookEditorForm& editor) {
    before = editor.Shown();
    editor.EntryList.Pick(0);
    editor.NumberEdit.SetText("030 9876");
    QTest::mouseClick(editor.ChangeButton.Native(), Qt::LeftButton);
    Add(editor, "G\xC3\xA4rtner", "555");
    // The letter d is written as \x64 because it is itself a hex digit: placed directly after \xB3
    // it would be read as part of that escape.
    Add(editor, "\xC5\x81\xC3\xB3\x64\xC5\xBA", "777");  // not in the code page
    after = editor.Shown();
  });
  EXPECT_EQ(before,
            (std::vector<TPhonebookEntry>{{"M\xC3\xBCller", "030 1234"}, {"Office", "12345"}}));
  EXPECT_EQ(after,
            (std::vector<TPhonebookEntry>{
                {"M\xC3\xBCller", "030 9876"}, {"Office", "12345"}, {"G\xC3\xA4rtner", "555"}}));
  // Fatal on failure, since the next lines index the first box. Exactly one box also means that
  // the change and the first addition went through without a message.
  ASSERT_EQ(Application->Boxes.size(), 1u);
  EXPECT_NE(Application->Boxes[0].Text.find("has no place in its Windows-1252 text"),
            std::string::npos)
      << Application->Boxes[0].Text;
  std::string expected = cp1252;
  // The expected text is derived from the original by four edits, so any other altered byte fails
  // the comparison. The 10 replaced characters are "Office=#" with its CRLF; the new index line
  // follows the last existing one.
  expected.replace(expected.find("Office=#\r\n"), 10, "Office=#\r\nG\xE4rtner=#\r\n");
  // The count goes from 2 to 3, not 4: the refused name is not counted.
  expected.replace(expected.find("_Entries=2"), 10, "_Entries=3");
  expected.replace(expected.find("030 1234"), 8, "030 9876");
  // The new section goes to the end of the file, after a blank line.
  expected += "\r\n[G\xE4rtner]\r\nNumber=555\r\n";
  EXPECT_EQ(ReadText(File()), expected);
}

TEST_F(PhonebookDialogTest, TheEditorChangesAndRemovesAfterAsking) {
  UseFolder(temp.Path());
  WriteText(File(), kOffice);
  RunEditor([](TPhonebookEditorForm& editor) {
    Add(editor, "Home", "555");
    // Entry 0 is still Office, as Home was added behind it. Picking fills both fields, which
    // Change then writes back to that entry.
    editor.EntryList.Pick(0);
    EXPECT_EQ(editor.NameEdit.Text(), "Office");
    EXPECT_EQ(editor.NumberEdit.Text(), "12345");
    editor.NumberEdit.SetText("777");
    editor.ChangeButton.Click();
  });
  // The changed number stays in its place and the sections keep their order.
  EXPECT_EQ(ReadText(File()),
            "[Index]\nOffice=#\nHome=#\n\n[Defaults]\n_Entries=2\n\n[Office]\nNumber=777\n\n"
            "[Home]\nNumber=555\n");

  // Replaces the fixture's default script, which answers Yes to a Yes/No box.
  Application->BoxScript = [](const TBoxRecord&) { return IDNO; };
  RunEditor([](TPhonebookEditorForm& editor) {
    editor.EntryList.Pick(1);
    editor.RemoveButton.Click();
  });
  // The boxes have not been cleared since the test began, so this also shows that adding and
  // changing ask nothing; only the removal does.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Remove the entry 'Home' from the phone book?"});
  EXPECT_NE(ReadText(File()).find("[Home]"), std::string::npos) << "kept when the answer is No";

  Application->BoxScript = [](const TBoxRecord&) { return IDYES; };
  RunEditor([](TPhonebookEditorForm& editor) {
    editor.EntryList.Pick(1);
    editor.RemoveButton.Click();
    EXPECT_EQ(editor.Shown(), (std::vector<TPhonebookEntry>{{"Office", "777"}}));
  });
  // Removal takes out the index line, the section and the blank line before it, and lowers the
  // count to 1.
  EXPECT_EQ(ReadText(File()),
            "[Index]\nOffice=#\n\n[Defaults]\n_Entries=1\n\n[Office]\nNumber=777\n");
}

TEST_F(PhonebookDialogTest, AReadOnlyFolderGivesTheErrorBoxAndLosesNothing) {
  UseFolder(temp.Path());
  WriteText(File(), kOffice);
  ::chmod(temp.Path().c_str(), 0555);
  std::vector<TPhonebookEntry> listed;
  {
    Unprivileged user;
    // Root may write whatever the permission bits say, and then the save would succeed and there
    // would be no error to check. The test is skipped in that case.
    if (!WritesRefusedIn(temp.Path())) GTEST_SKIP() << "permission bits do not apply";
    RunEditor([&](TPhonebookEditorForm& editor) {
      Add(editor, "Home", "555");
      // The entry that could not be saved must not appear in the list either, so that the window
      // and the file agree.
      listed = editor.Shown();
      EXPECT_EQ(editor.NumberEdit.Text(), "555") << "what was typed stays";
    });
  }
  ASSERT_EQ(Application->Boxes.size(), 1u);
  EXPECT_EQ(Application->Boxes[0].Caption, Application->Title()) << "the standard error box";
  EXPECT_EQ(Application->Boxes[0].Flags & MB_ICONSTOP, MB_ICONSTOP);
  EXPECT_EQ(ReadText(File()), kOffice);
  EXPECT_EQ(listed, (std::vector<TPhonebookEntry>{{"Office", "12345"}}));
}

TEST_F(PhonebookDialogTest, APhoneBookTheEditorCannotOpenIsReported) {
  // The damaged content is built with an explicit length because it contains a NUL byte, at which
  // a string made from the bare literal would end.
  struct Case {
    const char* name;
    std::string folder;
    std::string content;  // empty: no file
  } cases[] = {
      {"a missing folder", temp / "gone", ""},
      {"a damaged file", temp.Path(), std::string("[Index]\nOffice=#\nbinary \0\n", 25)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UseFolder(c.folder);
    // Built from the case's folder, because File() always points into the temporary folder itself.
    const std::string file = c.folder + "/VeltoPhoneBook.INI";
    if (!c.content.empty()) WriteText(file, c.content);
    Application->Boxes.clear();
    // No Modal script is set in this test, so an editor that did open would be cancelled by the
    // fixture but still leave its name here.
    shown.clear();
    EXPECT_FALSE(Dialog().ApdPhonebookEditor1.Execute());
    ASSERT_EQ(Application->Boxes.size(), 1u);
    EXPECT_NE(Application->Boxes[0].Text.find(c.folder), std::string::npos)
        << Application->Boxes[0].Text;
    EXPECT_TRUE(shown.empty()) << "no editor over a phone book it cannot use";
    if (!c.content.empty()) {
      EXPECT_EQ(ReadText(file), c.content) << "never replaced";
    }
  }
}

TEST_F(PhonebookDialogTest, ThePickerReturnsATypedOrChosenNumber) {
  UseFolder(temp.Path());
  WriteText(File(), kOffice);
  TApdPhoneNumberSelector& picker = Dialog().ApdPhoneNumberSelector1;
  // The cases build on each other through the one picker and must keep their order: " 0 555 1234",
  // chosen by the second, is what the last two must leave in place. Only trailing blanks are
  // removed; the leading one stays.
  struct Case {
    const char* name;
    std::function<void(TPhoneNumberSelectorForm&)> act;
    bool result;
    std::string selected;
  } cases[] = {
      {"an entry taken from the phone book",
       [](TPhoneNumberSelectorForm& f) {
         f.EntryList.Pick(0);
         f.OkButton.Click();
       },
       true, "12345"},
      {"a typed number loses its trailing blanks",
       [](TPhoneNumberSelectorForm& f) {
         f.NumberEdit.SetText(" 0 555 1234   ");
         f.OkButton.Click();
       },
       true, " 0 555 1234"},
      {"blanks only",
       [](TPhoneNumberSelectorForm& f) {
         f.NumberEdit.SetText("   ");
         f.OkButton.Click();
       },
       false, " 0 555 1234"},
      {"cancelled",
       [](TPhoneNumberSelectorForm& f) {
         f.NumberEdit.SetText("999");
         f.CancelButton1.Click();
       },
       false, " 0 555 1234"},
  };
  picker.SelectedNumber = "";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Capturing the case by reference is enough, since the script is used only by the Execute call
    // in the same round.
    Modal = [&](TForm& form) {
      c.act(dynamic_cast<TPhoneNumberSelectorForm&>(form));
      return mrNone;
    };
    EXPECT_EQ(picker.Execute(), c.result);
    EXPECT_EQ(picker.SelectedNumber, c.selected);
  }
  Modal = [](TForm& form) {
    Screenshot(form, "number_picker");
    return mrCancel;
  };
  picker.Execute();
  // Covers all the rounds above: neither a field of blanks nor a cancelled picker brings up a box.
  EXPECT_TRUE(Application->Boxes.empty());
}

}  // namespace
