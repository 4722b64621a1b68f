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

TEST_F(ProfileTest, DamagedFilesAreReportedWithFileAndLine) {
  struct Case {
    const char* name;
    std::string text;
    int line;
  } cases[] = {
      {"NUL byte", std::string("[Index]\nOffice=#\0\n", 18), 2},
      {"not UTF-8", "[Index]\n\n\xff\xfe=#\n", 3},
      {"line without '='", "[Index]\nOffice\n", 2},
      {"section without ']'", "[Index\nOffice=#\n", 1},
      {"text after ']'", "[Index] x\n", 1},
      {"section without a name", "[ ]\n", 1},
      {"value without a key", "[Index]\n=#\n", 2},
  };
  for (const auto& c : cases) {
    WriteText(file, c.text);
    const std::string expected =
        "The profile file '" + file + "' is damaged at line " + std::to_string(c.line) + ": ";
    try {
      TIniFile ini(file);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const EIniFileError& e) {
      EXPECT_EQ(e.Message().substr(0, expected.size()), expected) << c.name;
    }
    EXPECT_EQ(ReadText(file), c.text) << c.name;
  }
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
