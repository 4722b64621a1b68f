// The profile (INI) file and its Windows rules.
#include "platform/os/profile.h"

#include <gtest/gtest.h>

#include "registry/temp_files.h"

namespace {

class ProfileTest : public ::testing::Test {
 protected:
  TempFolder temp;
  std::string file = temp / "book.ini";
};

TEST_F(ProfileTest, ReadRules) {
  WriteText(file,
            "; numbers\r\n"
            "[Index]\r\n"
            "  Office = #  \r\n"
            "office=second\r\n"
            "Home=#\r\n"
            "[Quoted]\r\n"
            "A=\"  padded  \"\r\n"
            "B='x'\r\n"
            "C=\"open\r\n"
            "[Numbers]\r\n"
            "Count= 12abc\r\n"
            "Minus=-7\r\n"
            "None=abc\r\n");
  TIniFile ini(file);
  EXPECT_TRUE(ini.FileFound());
  EXPECT_EQ(ini.ReadString("index", "OFFICE", "?"), "#") << "first match, trimmed, any case";
  EXPECT_EQ(ini.ReadSection("INDEX"), (std::vector<std::string>{"Office", "Home"}));
  EXPECT_EQ(ini.ReadString("Quoted", "A", "?"), "  padded  ");
  EXPECT_EQ(ini.ReadString("Quoted", "B", "?"), "x");
  EXPECT_EQ(ini.ReadString("Quoted", "C", "?"), "\"open");
  EXPECT_EQ(ini.ReadString("Quoted", "Missing", "default"), "default");
  EXPECT_EQ(ini.ReadInteger("Numbers", "Count", 5), 12);
  EXPECT_EQ(ini.ReadInteger("Numbers", "Minus", 5), -7);
  EXPECT_EQ(ini.ReadInteger("Numbers", "None", 5), 0);
  EXPECT_EQ(ini.ReadInteger("Numbers", "Missing", 5), 5);
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Index", "Quoted", "Numbers"}));
  EXPECT_TRUE(ini.SectionExists("numbers"));
  EXPECT_FALSE(ini.SectionExists("Office"));
}

TEST_F(ProfileTest, WritesKeepTheOrderAndAppendNewKeys) {
  WriteText(file,
            "; the file's comment\n"
            "\n"
            "[B]\n"
            "x=1\n"
            "; about y\n"
            "y=2\n"
            "\n"
            "\n"
            "[A]\n"
            "k=v\n");
  TIniFile ini(file);
  ini.WriteString("a", "new", "3");  // appended at the end of its section
  ini.WriteString("C", "k", "v");    // a new section at the end of the file
  ini.WriteString("b", "X", "9");    // in place, with the stored spelling
  ini.AddSection("Empty");
  EXPECT_EQ(ReadText(file),
            "; the file's comment\n"
            "\n"
            "[B]\n"
            "x=9\n"
            "\n"
            "; about y\n"
            "y=2\n"
            "\n"
            "[A]\n"
            "k=v\n"
            "new=3\n"
            "\n"
            "[C]\n"
            "k=v\n"
            "\n"
            "[Empty]\n");
  ini.DeleteKey("B", "y");
  ini.EraseSection("A");
  EXPECT_EQ(ReadText(file),
            "; the file's comment\n"
            "\n"
            "[B]\n"
            "x=9\n"
            "\n"
            "[C]\n"
            "k=v\n"
            "\n"
            "[Empty]\n");
  EXPECT_EQ(ini.Text(), ReadText(file));
}

TEST_F(ProfileTest, AMissingFileIsCreatedByTheFirstWrite) {
  TIniFile ini(file);
  EXPECT_FALSE(ini.FileFound());
  EXPECT_FALSE(std::filesystem::exists(file));
  ini.Update([&] {
    ini.AddSection("Index");
    ini.WriteInteger("Defaults", "_Entries", 0);
    EXPECT_FALSE(std::filesystem::exists(file)) << "written once, at the end";
  });
  EXPECT_TRUE(ini.FileFound());
  EXPECT_EQ(ReadText(file), "[Index]\n\n[Defaults]\n_Entries=0\n");
}

TEST_F(ProfileTest, AFailedUpdateChangesNothing) {
  WriteText(file, "[A]\nk=1\n");
  TIniFile ini(file);
  EXPECT_THROW(ini.Update([&] {
    ini.WriteString("A", "k", "2");
    ini.WriteString("A", "bad=key", "3");
  }),
               Exception);
  EXPECT_EQ(ini.ReadString("A", "k", ""), "1");
  EXPECT_EQ(ReadText(file), "[A]\nk=1\n");
}

TEST_F(ProfileTest, AWriteThatFailsLeavesFileAndProfileAsTheyWere) {
  const std::string folder = temp / "ro";
  const std::string book = folder + "/book.ini";
  WriteText(book, "[A]\nk=1\n");
  ::chmod(folder.c_str(), 0555);
  Unprivileged user;
  if (!WritesRefusedIn(folder)) GTEST_SKIP() << "permission bits do not apply to this user";
  TIniFile ini(book);
  try {
    ini.WriteString("A", "k", "2");
    ADD_FAILURE() << "the write went through";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Message(), "Cannot write the file '" + book + "': Permission denied");
  }
  EXPECT_EQ(ini.ReadString("A", "k", ""), "1");
  EXPECT_EQ(ReadText(book), "[A]\nk=1\n");
}

// Binary data is no profile: reported with the file and the line, never replaced.
TEST_F(ProfileTest, AFileWithANulByteIsReportedWithFileAndLine) {
  const std::string text("[Index]\nOffice=#\0\n", 18);
  WriteText(file, text);
  try {
    TIniFile ini(file);
    ADD_FAILURE() << "accepted";
  } catch (const EIniFileError& e) {
    EXPECT_EQ(e.Message(), "The profile file '" + file +
                               "' is damaged at line 2: it holds a NUL byte (binary data)");
  }
  EXPECT_EQ(ReadText(file), text);
}

// Lines that are neither a section, a key nor a comment are passed over, as the
// Windows profile functions pass them, and stand where they stood after a rewrite,
// also after the last entry. A byte-order mark that is not the file's first bytes is
// text like any other.
TEST_F(ProfileTest, LinesThatAreNoEntryArePassedOverAndKept) {
  struct Case {
    const char* name;
    std::string odd;
  } cases[] = {
      {"no '='", "Office"},
      {"section without ']'", "[Index"},
      {"section without a name", "[ ]"},
      {"value without a key", "=#"},
      {"our own mark",
       ";\x01"
       "0"},
      {"a second byte-order mark", "\xEF\xBB\xBF[B]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(file, "[A]\nk=1\n" + c.odd + "\nm=2\n" + c.odd + "\n");
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadSections(), std::vector<std::string>{"A"});
    EXPECT_EQ(ini.ReadSection("A"), (std::vector<std::string>{"k", "m"}));
    ini.WriteString("A", "m", "3");
    EXPECT_EQ(ReadText(file), "[A]\nk=1\n\n" + c.odd + "\nm=3\n" + c.odd + "\n");
  }

  WriteText(file, "\xEF\xBB\xBF\xEF\xBB\xBFx=1\n[A]\n\xEF\xBB\xBFk=1\n");
  TIniFile ini(file);
  EXPECT_EQ(ini.ReadString("", "\xEF\xBB\xBFx", "?"), "1");
  EXPECT_EQ(ini.ReadSection("A"), std::vector<std::string>{"\xEF\xBB\xBFk"});
  ini.WriteString("A", "z", "2");
  EXPECT_EQ(ReadText(file), "\xEF\xBB\xBF\xEF\xBB\xBFx=1\n\n[A]\n\xEF\xBB\xBFk=1\nz=2\n");
}

// A rewrite drops blank lines at the start, but never lets text that begins with the
// mark's bytes become the file's first bytes: read again, it would be a mark.
TEST_F(ProfileTest, AKeyBeginningWithTheMarkStaysAKeyWhenTheBlankLinesBeforeItGo) {
  for (const std::string first : {"\n", "\r\n", "\r", " \t\n\n"}) {
    SCOPED_TRACE(testing::PrintToString(first));
    WriteText(file, first + "\xEF\xBB\xBF[B]=1\n");
    TIniFile ini(file);
    ASSERT_EQ(ini.ReadString("", "\xEF\xBB\xBF[B]", "?"), "1");
    ini.WriteString("A", "k", "2");
    EXPECT_NE(ReadText(file).rfind("\xEF\xBB\xBF", 0), 0u);
    TIniFile again(file);
    EXPECT_EQ(again.ReadSections(), ini.ReadSections());
    EXPECT_EQ(again.ReadString("", "\xEF\xBB\xBF[B]", "?"), "1");
    EXPECT_FALSE(again.SectionExists("B"));
  }
  // The same bytes in a Windows-1252 file are three characters of its own.
  WriteText(file, "\n\xEF\xBB\xBF[B]=\xFF\n");
  TIniFile ini(file);
  ini.WriteString("A", "k", "2");
  EXPECT_EQ(ReadText(file), "\n\xEF\xBB\xBF[B]=\xFF\n\n[A]\nk=2\n");
  EXPECT_FALSE(TIniFile(file).SectionExists("B"));
}

// Text that is not UTF-8 is the Windows code page: read as its characters, written
// back in it; a character it lacks is refused and the file keeps what it had.
TEST_F(ProfileTest, AWindows1252FileIsReadAndWrittenInItsOwnEncoding) {
  const std::string text = "[Index]\nM\xFCller=#\n\n[M\xFCller]\nNumber=1 \x80\x81\n";
  WriteText(file, text);
  TIniFile ini(file);
  EXPECT_EQ(ini.ReadSection("Index"), std::vector<std::string>{"M\xC3\xBCller"});
  EXPECT_EQ(ini.ReadString("M\xC3\xBCller", "Number", ""), "1 \xE2\x82\xAC\xC2\x81");
  ini.WriteString("G\xC3\xA4rtner", "Number", "2");
  EXPECT_EQ(ReadText(file), text + "\n[G\xE4rtner]\nNumber=2\n");
  const std::string written = ReadText(file);
  try {
    ini.WriteString("\xC5\x81\xC3\xB3\x64\xC5\xBA", "Number", "3");  // Lodz, in Polish
    ADD_FAILURE() << "written";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Message(), "Cannot write the file '" + file +
                               "': \"\xC5\x81\" has no place in its Windows-1252 text");
  }
  EXPECT_EQ(ReadText(file), written);
  EXPECT_FALSE(ini.SectionExists("\xC5\x81\xC3\xB3\x64\xC5\xBA"));
}

// The rewrite drops text after a section's ']'. When that held the file's only bytes
// that are not UTF-8, its Windows-1252 bytes would read back as UTF-8, other
// characters ("Ã¤" as "ä", merging with "Ã„" as "Ä"): such a file is written as UTF-8.
TEST_F(ProfileTest, AWindows1252FileThatWouldReadBackAsUtf8IsWrittenAsUtf8) {
  WriteText(file, "[\xC3\xA4]\nk=1\n[\xC3\x84]\nj=2\n[x] \xFF\n");
  TIniFile ini(file);
  const std::vector<std::string> sections{"\xC3\x83\xC2\xA4", "\xC3\x83\xE2\x80\x9E", "x"};
  ASSERT_EQ(ini.ReadSections(), sections);
  ini.WriteString("y", "k", "3");
  EXPECT_EQ(ReadText(file),
            "[\xC3\x83\xC2\xA4]\nk=1\n\n[\xC3\x83\xE2\x80\x9E]\nj=2\n\n[x]\n\n[y]\nk=3\n");
  TIniFile again(file);
  EXPECT_EQ(again.ReadSections(), (std::vector<std::string>{sections[0], sections[1], "x", "y"}));
  EXPECT_EQ(again.ReadString(sections[1], "j", ""), "2");
  // It is a UTF-8 file now: a character Windows-1252 lacks is written.
  ini.WriteString("\xC5\x81\xC3\xB3\x64\xC5\xBA", "Number", "4");
  EXPECT_EQ(TIniFile(file).ReadString("\xC5\x81\xC3\xB3\x64\xC5\xBA", "Number", ""), "4");
}

// Names match without regard to case for every letter, not only for ASCII ones; an
// accent is no case.
TEST_F(ProfileTest, NamesMatchWithoutRegardToCaseForEveryLetter) {
  WriteText(file,
            "[M\xC3\xBCller]\n"                               // Müller
            "\xC3\xA9lan=1\n"                                 // élan
            "\xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1=2\n");  // Σοφία
  TIniFile ini(file);
  EXPECT_TRUE(ini.SectionExists("M\xC3\x9CLLER"));                      // MÜLLER
  EXPECT_EQ(ini.ReadString("m\xC3\xBCller", "\xC3\x89LAN", "?"), "1");  // ÉLAN
  EXPECT_EQ(ini.ReadString("M\xC3\xBCller", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1", "?"),
            "2");  // σοφία
  EXPECT_FALSE(ini.SectionExists("Muller"));
  EXPECT_FALSE(ini.ValueExists("M\xC3\xBCller", "elan"));
  EXPECT_TRUE(SameProfileName("M\xC3\x9CLLER", "m\xC3\xBCller"));
  EXPECT_FALSE(SameProfileName("M\xC3\xBCller", "Muller"));

  // A write goes to the name as it is spelled in the file: no second section or key.
  ini.WriteString("M\xC3\x9CLLER", "\xC3\x89LAN", "3");
  EXPECT_EQ(ReadText(file),
            "[M\xC3\xBCller]\n\xC3\xA9lan=3\n\xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1=2\n");
}

TEST_F(ProfileTest, AFolderCannotBeRead) {
  std::filesystem::create_directories(file);
  EXPECT_THROW(TIniFile ini(file), EInOutError);
}

TEST(Utf8, LengthAndCut) {
  EXPECT_EQ(Utf8Length("B\xC3\xBCro"), 4);
  EXPECT_EQ(Utf8Left("B\xC3\xBCro", 2), "B\xC3\xBC");
  EXPECT_EQ(Utf8Left("abc", 5), "abc");
}

}  // namespace
