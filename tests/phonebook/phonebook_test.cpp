// The phone book over its profile file.
#include "platform/comms/phonebook.h"

#include <gtest/gtest.h>

#include "platform/os/paths.h"
#include "platform/os/profile.h"
#include "registry/temp_files.h"

namespace {

// Gives each test its own temp tree in which `VELTO_DRIVES` stands in for the drives, so the
// book's `C:\Q-Tor` path and the host path in `file` name the same file: tests act through `book`
// and check the raw text through `file`. Declaration order matters: `env`, `folder` and `file` are
// initialised from `temp`, and `book` is destroyed first, while the tree and the variable are
// still there.
class PhonebookTest : public ::testing::Test {
 protected:
  // Makes the folder but no file, so a test starts with no book on disk until it opens one or
  // writes its own text.
  void SetUp() override {
    ASSERT_TRUE(ForceDirectories("C:\\Q-Tor"));
    book.SetFileName("C:\\Q-Tor\\VeltoPhoneBook.INI");
  }
  TempFolder temp;
  ScopedEnv env{"VELTO_DRIVES", temp / "drives"};
  std::string folder = temp / "drives/c/Q-Tor";
  std::string file = folder + "/VeltoPhoneBook.INI";
  TApdPhonebook book;
};

using Entries = std::vector<TPhonebookEntry>;

// Turns a refusal into a value: `None` when the action returns normally, with `message` left
// untouched. Only `EPhonebookRefused` is caught, so a file error still escapes and fails the test.
TPhonebookRefusal RefusalOf(const std::function<void()>& action, std::string* message = nullptr) {
  try {
    action();
  } catch (const EPhonebookRefused& e) {
    if (message) *message = e.Message();
    return e.Reason();
  }
  return TPhonebookRefusal::None;
}

TEST_F(PhonebookTest, OpeningCreatesAnEmptyBook) {
  EXPECT_FALSE(std::filesystem::exists(file));
  book.Open();
  EXPECT_EQ(ReadText(file), "[Index]\n\n[Defaults]\n_Entries=0\n");
  EXPECT_EQ(book.Entries(), Entries{});
  EXPECT_EQ(book.Count(), 0);
}

TEST_F(PhonebookTest, AddingOfficeToANewFile) {
  // No `Open` comes before this; adding to a closed book creates the file as well. The index line
  // holds only the marker `#`, while the number sits in the entry's own section.
  book.Add("Office", "12345");
  EXPECT_EQ(ReadText(file),
            "[Index]\n"
            "Office=#\n"
            "\n"
            "[Defaults]\n"
            "_Entries=1\n"
            "\n"
            "[Office]\n"
            "Number=12345\n");
  EXPECT_EQ(book.Entries(), (Entries{{"Office", "12345"}}));
  book.Close();
  EXPECT_EQ(book.Entries(), (Entries{{"Office", "12345"}})) << "read again from the file";
}

// Names with letters beyond ASCII: M\xC3\xBCller is "Müller", M\xC3\x9CLLER "MÜLLER".
const std::string kMueller = "M\xC3\xBCller", kMuellerUpper = "M\xC3\x9CLLER";

TEST_F(PhonebookTest, Refusals) {
  book.Add("Office", "12345");
  book.Add(kMueller, "4711");
  const std::string before = ReadText(file);
  struct Case {
    const char* name;
    std::string entryName;
    std::string number;
    TPhonebookRefusal reason;
    std::string message;
  } cases[] = {
      {"office when Office exists", "office", "999", TPhonebookRefusal::DuplicateName,
       "There is already an entry named 'office'."},
      {"MÜLLER when Müller exists", kMuellerUpper, "999", TPhonebookRefusal::DuplicateName,
       "There is already an entry named '" + kMuellerUpper + "'."},
      {"empty name", "  ", "1", TPhonebookRefusal::EmptyName, "Please enter a name for the entry."},
      {"empty number", "Home", " ", TPhonebookRefusal::EmptyNumber,
       "Please enter a telephone number for the entry."},
      {"number that reads as empty", "Home", "#", TPhonebookRefusal::EmptyNumber,
       "Please enter a telephone number for the entry."},
      {"name of 21 characters", std::string(21, 'n'), "1", TPhonebookRefusal::NameTooLong,
       "A name may have at most 20 characters."},
      {"number of 21 characters", "Home", std::string(21, '1'), TPhonebookRefusal::NumberTooLong,
       "A telephone number may have at most 20 characters."},
      {"name with '='", "a=b", "1", TPhonebookRefusal::InvalidName,
       "A name may not hold '=', '[', ']' or control characters, nor start with ';' or '#'."},
      {"name of the file's own section", "defaults", "1", TPhonebookRefusal::ReservedName,
       "'defaults' cannot be used as a name: the phone book file uses it itself."},
      {"number without a digit", "Home", "--()--", TPhonebookRefusal::InvalidNumber,
       DialableNumberRule()},
      {"number of dial characters only", "Home", "*#,W", TPhonebookRefusal::InvalidNumber,
       DialableNumberRule()},
  };
  for (const auto& c : cases) {
    std::string message;
    EXPECT_EQ(RefusalOf([&] { book.Add(c.entryName, c.number); }, &message), c.reason) << c.name;
    EXPECT_EQ(message, c.message) << c.name;
    EXPECT_EQ(book.CheckAdd(c.entryName, c.number), c.reason) << c.name;
    EXPECT_EQ(ReadText(file), before) << c.name;
  }
  EXPECT_EQ(book.CheckAdd(std::string(20, 'n'), std::string(20, '1')), TPhonebookRefusal::None);
  EXPECT_EQ(book.CheckAdd("Muller", "1"), TPhonebookRefusal::None) << "an accent is no case";
  EXPECT_EQ(RefusalOf([&] { book.Remove("Nobody"); }), TPhonebookRefusal::NoSuchEntry);
  EXPECT_EQ(RefusalOf([&] { book.Change("Nobody", "X", "1"); }), TPhonebookRefusal::NoSuchEntry);
}

TEST_F(PhonebookTest, AtMost999Entries) {
  std::string text = "[Index]\n";
  // Written straight to the file with a matching `_Entries=998`, so a single `Add` reaches the
  // limit of 999 and the next one is refused.
  for (int i = 1; i <= 998; ++i) text += "Entry" + std::to_string(i) + "=#\n";
  text += "\n[Defaults]\n_Entries=998\n";
  WriteText(file, text);
  book.Add("Last", "1");
  EXPECT_EQ(book.Count(), 999);
  EXPECT_EQ(book.Entries().size(), 999u);
  const std::string full = ReadText(file);
  EXPECT_EQ(RefusalOf([&] { book.Add("One more", "2"); }), TPhonebookRefusal::Full);
  EXPECT_EQ(ReadText(file), full);
  EXPECT_EQ(RefusalOf([&] { book.Change("Last", "Renamed", "3"); }), TPhonebookRefusal::None)
      << "a change of name is no further entry";
}

// Of the seven index lines four become entries: `NotAnEntry` lacks the `#` value, and `a` repeats
// `A` in another case. The long name is cut to 21 characters, yet its number is 1 and not the
// default 555, so its section is looked up by the full name.
TEST_F(PhonebookTest, ReadRules) {
  WriteText(file,
            "[Index]\n"
            "A=#\n"
            "NotAnEntry=x\n"
            "C=#\n"
            "D=#\n"
            "AVeryLongNameOfTwentyFive=#\n"
            "a=#\n"
            "[Defaults]\n"
            "_Entries=5\n"
            "Number=555\n"
            "[A]\n"
            "Number=#\n"
            "[C]\n"
            "[D]\n"
            "Number=12345678901234567890123\n"
            "[AVeryLongNameOfTwentyFive]\n"
            "Number=1\n");
  EXPECT_EQ(
      book.Entries(),
      (Entries{
          {"A", ""}, {"C", "555"}, {"D", "123456789012345678901"}, {"AVeryLongNameOfTwenty", "1"}}))
      << "a stored # reads empty, a missing number reads the default, 21 characters at most";
  EXPECT_EQ(book.Entries()[3].Name.size(), 21u);
  EXPECT_EQ(book.Count(), 5) << "_Entries is not recounted";
}

// A long name in a hand-edited file, cut where its blanks are, reads trimmed: removing
// the entry the list shows removes that one, not another of the trimmed name.
TEST_F(PhonebookTest, ANameCutAtItsBlanksRemovesItsOwnEntry) {
  WriteText(file,
            "[Index]\nOffice                 X=#\nOffice=#\n[Defaults]\n_Entries=2\n"
            "[Office                 X]\nNumber=1\n[Office]\nNumber=2\n");
  const Entries entries = book.Entries();
  ASSERT_EQ(entries, (Entries{{"Office", "1"}, {"Office", "2"}}));
  book.Remove(entries[0].Name);
  EXPECT_EQ(book.Entries(), (Entries{{"Office", "2"}}));
}

// Index lines a hand edit left naming the book's own sections are no entries: neither
// listed nor removable, so the count and the default number stay.
TEST_F(PhonebookTest, IndexLinesNamingTheBooksOwnSectionsAreNoEntries) {
  WriteText(file, "[Index]\nDefaults=#\nindex=#\nBob=#\n[Defaults]\nNumber=555\n_Entries=2\n");
  EXPECT_EQ(book.Entries(), (Entries{{"Bob", "555"}}));
  EXPECT_EQ(RefusalOf([&] { book.Remove("Defaults"); }), TPhonebookRefusal::NoSuchEntry);
  EXPECT_EQ(RefusalOf([&] { book.Remove("Index"); }), TPhonebookRefusal::NoSuchEntry);
  book.Remove("Bob");
  TIniFile ini(file);
  EXPECT_EQ(ini.ReadString("Defaults", "Number", ""), "555");
  EXPECT_EQ(ini.ReadInteger("Defaults", "_Entries", -1), 1);
  EXPECT_TRUE(ini.ValueExists("Index", "Defaults"));
}

// A Windows-1252 book whose only byte that is not UTF-8 goes with a removed entry:
// the others keep their names ("Ã¤" and "Ã„" do not become one "ä").
TEST_F(PhonebookTest, RemovingAnEntryKeepsTheOthersNamesInAWindows1252Book) {
  WriteText(file,
            "[Index]\n\xC3\xA4=#\n\xC3\x84=#\nM\xFCller=#\n[Defaults]\n_Entries=3\n"
            "[\xC3\xA4]\nNumber=1\n[\xC3\x84]\nNumber=2\n[M\xFCller]\nNumber=3\n");
  const Entries kept{{"\xC3\x83\xC2\xA4", "1"}, {"\xC3\x83\xE2\x80\x9E", "2"}};
  ASSERT_EQ(book.Entries().size(), 3u);
  book.Remove("M\xC3\xBCller");
  EXPECT_EQ(book.Entries(), kept);
  TApdPhonebook again;
  again.SetFileName("C:\\Q-Tor\\VeltoPhoneBook.INI");
  EXPECT_EQ(again.Entries(), kept);
}

TEST_F(PhonebookTest, ChangeAndRemove) {
  book.Add("Office", "12345");
  book.Add("Home", "555");
  book.Change("Office", "Office", "999");
  EXPECT_EQ(ReadText(file),
            "[Index]\nOffice=#\nHome=#\n\n[Defaults]\n_Entries=2\n\n"
            "[Office]\nNumber=999\n\n[Home]\nNumber=555\n")
      << "the same name rewrites the entry's section";
  // `office` finds `Office`, and the renamed entry moves behind `Home` in both the index and the
  // sections, while `_Entries` stays 2.
  book.Change("office", "Work", "777");
  EXPECT_EQ(ReadText(file),
            "[Index]\nHome=#\nWork=#\n\n[Defaults]\n_Entries=2\n\n"
            "[Home]\nNumber=555\n\n[Work]\nNumber=777\n")
      << "a new name removes the old entry and adds the new one";
  book.Remove("HOME");
  EXPECT_EQ(ReadText(file), "[Index]\nWork=#\n\n[Defaults]\n_Entries=1\n\n[Work]\nNumber=777\n");
  EXPECT_EQ(book.Entries(), (Entries{{"Work", "777"}}));
}

// The file finds an entry's section and keys by the same rule as the names: an entry
// whose section is spelled in other case is read, changed and removed whole, and a
// change of case only is the same entry.
TEST_F(PhonebookTest, TheFileMatchesNamesAsTheEditorDoes) {
  WriteText(file, "[Index]\n" + kMueller + "=#\n\n[Defaults]\n_Entries=1\n\n[" + kMuellerUpper +
                      "]\nNUMBER=123\n");
  EXPECT_EQ(book.Entries(), (Entries{{kMueller, "123"}}));
  book.Change(kMueller, kMueller, "456");
  EXPECT_EQ(ReadText(file), "[Index]\n" + kMueller + "=#\n\n[Defaults]\n_Entries=1\n\n[" +
                                kMuellerUpper + "]\nNUMBER=456\n")
      << "the number is rewritten where it stands";
  book.Change(kMuellerUpper, kMuellerUpper, "789");
  EXPECT_EQ(ReadText(file), "[Index]\n" + kMuellerUpper + "=#\n\n[Defaults]\n_Entries=1\n\n[" +
                                kMuellerUpper + "]\nNumber=789\n")
      << "a new spelling is the same entry, written anew";
  book.Remove(kMueller);
  EXPECT_EQ(ReadText(file), "[Index]\n\n[Defaults]\n_Entries=0\n") << "no section is left";
}

// The stored count starts at 5 with one real entry and only moves by one per change: 5 + 1 = 6,
// then 6 - 2 = 4, although the book is empty by then.
TEST_F(PhonebookTest, TheCountInUseIsNeverRecounted) {
  WriteText(file, "[Index]\nOffice=#\n\n[Defaults]\n_Entries=5\n\n[Office]\nNumber=1\n");
  book.Add("Home", "2");
  EXPECT_EQ(book.Count(), 6);
  book.Remove("Office");
  book.Remove("Home");
  EXPECT_EQ(book.Count(), 4);
}

TEST_F(PhonebookTest, AReadOnlyFolderGivesAnErrorAndTheFileKeepsWhatItHad) {
  book.Add("Office", "12345");
  // Closing makes the later `Entries` call read the file again, which shows that reading needs no
  // write access to the folder.
  book.Close();
  const std::string before = ReadText(file);
  ::chmod(folder.c_str(), 0555);
  Unprivileged user;
  // Root is not bound by permission bits, so the folder is probed first; without real refusals the
  // expected exceptions would never come.
  if (!WritesRefusedIn(folder)) GTEST_SKIP() << "permission bits do not apply to this user";
  EXPECT_EQ(book.Entries(), (Entries{{"Office", "12345"}})) << "reading works";
  EXPECT_THROW(book.Add("Home", "555"), EInOutError);
  EXPECT_THROW(book.Remove("Office"), EInOutError);
  EXPECT_EQ(ReadText(file), before);
  // The failed `Add` and `Remove` must leave no trace in the list either, not just in the file.
  EXPECT_EQ(book.Entries(), (Entries{{"Office", "12345"}}));
}

TEST_F(PhonebookTest, AMissingFolderGivesAnError) {
  book.SetFileName("C:\\Missing\\VeltoPhoneBook.INI");
  try {
    book.Open();
    ADD_FAILURE() << "opened";
  } catch (const EInOutError& e) {
    // The error names the resolved host path, not the `C:\` form the caller set, and the missing
    // folder is not created along the way.
    EXPECT_NE(e.Message().find(temp / "drives/c/Missing/VeltoPhoneBook.INI"), std::string::npos)
        << e.Message();
  }
  EXPECT_FALSE(book.IsOpen());
  EXPECT_FALSE(DirectoryExists("C:\\Missing"));
}

TEST_F(PhonebookTest, ADamagedFileIsReportedNotReset) {
  const std::string damaged("[Index]\nOffice=#\nHo\0me\n", 22);
  WriteText(file, damaged);
  try {
    book.Open();
    ADD_FAILURE() << "opened";
  } catch (const EIniFileError& e) {
    EXPECT_EQ(e.Message(), "The profile file '" + file +
                               "' is damaged at line 3: it holds a NUL byte (binary data)");
  }
  // A later `Add` must fail as well rather than start a fresh book over the damaged text.
  EXPECT_THROW(book.Add("Work", "1"), EIniFileError);
  EXPECT_EQ(ReadText(file), damaged);
}

TEST_F(PhonebookTest, FileName) {
  EXPECT_EQ(book.FileName(), "C:\\Q-Tor\\VeltoPhoneBook.INI");
  book.SetFileName("");
  EXPECT_EQ(book.FileName(), "C:\\Q-Tor\\VeltoPhoneBook.INI") << "an empty name is ignored";
  // Nothing has opened the book yet, so no file with the exact spelling exists and the lower-case
  // one is the only match.
  WriteText(folder + "/veltophonebook.ini", "[Index]\nOffice=#\n[Office]\nNumber=1\n");
  EXPECT_EQ(book.Entries(), (Entries{{"Office", "1"}})) << "the file found without regard to case";
}

}  // namespace
