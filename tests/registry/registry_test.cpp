// The registry store file and TRegistry on it.
#include "platform/os/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/text/exceptions.h"
#include "registry/temp_files.h"

namespace {

// Without a leading backslash the path is taken from the root key only while no key is open;
// otherwise it is relative to the open key.
constexpr const char* kConfig = "SOFTWARE\\KTL\\Velto2000\\Config";

// Each test has its own store file, named by VELTO_REGISTRY. The file does not exist at the start:
// a test either writes it as text or lets TRegistry create it. Several TRegistry objects in one
// test share data through this file alone.
class RegistryTest : public ::testing::Test {
 protected:
  TempFolder temp;
  std::string folder = temp / "config";
  std::string store = folder + "/registry.reg";
  ScopedEnv env{"VELTO_REGISTRY", store};

  // A registry on HKEY_LOCAL_MACHINE.
  static std::unique_ptr<TRegistry> Machine() {
    // A new TRegistry starts on HKEY_CURRENT_USER, so the root has to be set before any key is
    // opened.
    auto reg = std::make_unique<TRegistry>();
    reg->SetRootKey(HKEY_LOCAL_MACHINE);
    return reg;
  }
};

// Turns the outcome of an action into a string that can be compared. When nothing is thrown, the
// fixed text returned matches no expected message, so the check fails. Exceptions of other types
// are not caught and fail the test by themselves.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ERegistryException& e) {
    return e.Message();
  }
  return "(no ERegistryException)";
}

TEST_F(RegistryTest, TypedValuesRoundTripThroughTheStoreFile) {
  {
    // The writing object is gone before the file is read, so the second half can take its values
    // only from the store.
    auto reg = Machine();
    ASSERT_TRUE(reg->OpenKey(kConfig, true));
    reg->WriteInteger("Delay", 3);
    reg->WriteInteger("Delete", -2);
    reg->WriteString("Modem", R"(Line "1" on C:\Q-Tor)");
    reg->WriteExpandString("Path", R"(%TEMP%\x)");
    reg->WriteString("Empty", "");
    reg->WriteString("Two lines", "a\nb");
  }
  // A negative integer is stored as its 32-bit two's complement, so -2 becomes fffffffe. Quotes
  // and backslashes are escaped in the quoted form. A string with a line break would split its
  // line, so it is written as hex(1) bytes instead: 61,0a,62 and a terminating 00. Expandable
  // strings use hex(2) in the same way.
  EXPECT_EQ(ReadText(store), R"(REGEDIT4

[HKEY_LOCAL_MACHINE\SOFTWARE\KTL\Velto2000\Config]
"Delay"=dword:00000003
"Delete"=dword:fffffffe
"Modem"="Line \"1\" on C:\\Q-Tor"
"Path"=hex(2):25,54,45,4d,50,25,5c,78,00
"Empty"=""
"Two lines"=hex(1):61,0a,62,00

)");
  auto reg = Machine();
  ASSERT_TRUE(reg->OpenKeyReadOnly(kConfig));
  EXPECT_EQ(reg->ReadInteger("Delay"), 3);
  EXPECT_EQ(reg->ReadInteger("Delete"), -2);
  EXPECT_EQ(reg->ReadString("Modem"), R"(Line "1" on C:\Q-Tor)");
  // Reading an expandable string gives the stored text; %TEMP% is not replaced.
  EXPECT_EQ(reg->ReadString("Path"), R"(%TEMP%\x)");
  EXPECT_EQ(reg->ReadString("Empty"), "");
  EXPECT_EQ(reg->ReadString("Two lines"), "a\nb");
  EXPECT_EQ(reg->GetDataType("Delay"), rdInteger);
  EXPECT_EQ(reg->GetDataType("Modem"), rdString);
  EXPECT_EQ(reg->GetDataType("Path"), rdExpandString);
}

TEST_F(RegistryTest, ReadsAStoreWrittenByHand) {
  // The text collects what an edited file may contain: a byte order mark, CRLF line ends, a
  // comment, the default value "@", a hex list continued after a backslash, a dword of fewer than
  // 8 digits, and a second section whose name differs only in case and adds to the same key.
  WriteText(store,
            "\xEF\xBB\xBFREGEDIT4\r\n"
            "; settings\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\KTL\\Velto2000\\Config]\r\n"
            "@=\"default\"\r\n"
            "\"Long\"=hex(2):41,42,43,44,45,46,47,48,49,4a,4b,4c,4d,4e,4f,50,51,52,53,54,55,\\\r\n"
            "  56,57,58,59,5a,00\r\n"
            "\"Bytes\"=hex:01,02\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\KTL\\Velto2000\\CONFIG]\r\n"
            "\"Delay\"=dword:5\r\n"
            "\"delay\"=dword:7\r\n");
  auto reg = Machine();
  ASSERT_TRUE(reg->OpenKey(kConfig, false));
  // The empty name stands for the default value, written as "@" in the file.
  EXPECT_EQ(reg->ReadString(""), "default");
  EXPECT_EQ(reg->ReadString("Long"), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(reg->GetDataType("Bytes"), rdBinary);
  EXPECT_EQ(reg->ReadInteger("DELAY"), 7) << "a value named twice takes the later data";
  // Names are listed by first appearance and in their first spelling: "Delay" stays although its
  // data came from the later "delay" line.
  EXPECT_EQ(reg->GetValueNames(), (std::vector<std::string>{"", "Long", "Bytes", "Delay"}));
}

TEST_F(RegistryTest, ReadFailures) {
  WriteText(store, R"(REGEDIT4

[HKEY_LOCAL_MACHINE\SOFTWARE\KTL\Velto2000\Config]
"Number"=dword:00000005
"Text"="abc"
"Bytes"=hex:01,02
"NoBytes"=hex:
"Expand"=hex(2):61,00
)");
  auto reg = Machine();
  ASSERT_TRUE(reg->OpenKey(kConfig, true));
  struct Case {
    const char* name;
    // The lambdas hold reg by reference and run in the loop below, so the key must stay open until
    // that loop is done.
    std::function<void()> read;
    const char* message;
  } cases[] = {
      {"integer read of a missing value", [&] { reg->ReadInteger("ComNum"); },
       "Failed to get data for 'ComNum'"},
      {"integer read of a string", [&] { reg->ReadInteger("Text"); },
       "Invalid data type for 'Text'"},
      {"integer read of an expandable string", [&] { reg->ReadInteger("Expand"); },
       "Invalid data type for 'Expand'"},
      {"string read of a dword", [&] { reg->ReadString("Number"); },
       "Invalid data type for 'Number'"},
      {"string read of binary data", [&] { reg->ReadString("Bytes"); },
       "Invalid data type for 'Bytes'"},
      {"string read of empty binary data", [&] { reg->ReadString("NoBytes"); },
       "Invalid data type for 'NoBytes'"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.read), c.message) << c.name;
  // The two reads differ on a missing value: an integer read throws, a string read returns an
  // empty string. Data of the wrong type throws in both.
  EXPECT_EQ(reg->ReadString("Modem"), "") << "a missing string reads as empty";
  EXPECT_EQ(reg->ReadString("Expand"), "a");
  reg->CloseKey();
  // The value is in the store, but without an open key the read fails just as it does for a
  // missing value.
  EXPECT_EQ(ErrorOf([&] { reg->ReadInteger("Number"); }), "Failed to get data for 'Number'")
      << "no key open";
}

TEST_F(RegistryTest, WritesRefused) {
  // This is exactly the form the store itself would write, and each row must leave it unchanged
  // byte for byte.
  const std::string original = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\" + std::string(kConfig) +
                               "]\n\"Delay\"=dword:00000001\n\n";
  struct Case {
    const char* name;
    // The folder and file bits are tested apart because they guard different things. On POSIX a
    // file can be replaced by a rename when its folder is writable, even if the file itself is
    // read-only, so the second row shows that the file's own bits are respected too.
    mode_t folderMode;
    mode_t fileMode;
    bool open;
    bool readOnly;
  } cases[] = {
      {"store folder read-only", 0555, 0644, true, false},
      {"store file read-only", 0755, 0444, true, false},
      {"no key open", 0755, 0644, false, false},
      {"key opened read-only", 0755, 0644, true, true},
  };
  for (const auto& c : cases) {
    // The file is written before the bits are taken away; after the row the folder is made
    // writable again so that the next row can do the same.
    WriteText(store, original);
    ::chmod(store.c_str(), c.fileMode);
    ::chmod(folder.c_str(), c.folderMode);
    {
      Unprivileged user;
      // Root is not held back by permission bits, so a probe first finds out whether they have any
      // effect here.
      if (c.folderMode == 0555 && !WritesRefusedIn(folder)) {
        ::chmod(folder.c_str(), 0755);
        // The skip leaves the test function at once, which is why the folder is made writable just
        // before it.
        GTEST_SKIP() << "permission bits do not apply to this user";
      }
      auto reg = Machine();
      if (c.open) {
        // Opening with create allowed succeeds even in a read-only store, because the key exists
        // already and nothing has to be saved.
        ASSERT_TRUE(c.readOnly ? reg->OpenKeyReadOnly(kConfig) : reg->OpenKey(kConfig, true));
      }
      EXPECT_EQ(ErrorOf([&] { reg->WriteInteger("Delay", 3); }), "Failed to set data for 'Delay'")
          << c.name;
      EXPECT_EQ(ErrorOf([&] { reg->WriteString("Modem", "x"); }), "Failed to set data for 'Modem'")
          << c.name;
      if (c.open) {
        // The refused write must not stay in memory either: the value is still 1, not 3.
        EXPECT_EQ(reg->ReadInteger("Delay"), 1) << c.name << ": the open copy keeps its value";
      }
    }
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(ReadText(store), original) << c.name;
  }
}

TEST_F(RegistryTest, MissingKeyCannotBeCreatedInAReadOnlyFolder) {
  // The folder has to exist beforehand, or there would be nothing to take the write permission
  // from.
  std::filesystem::create_directories(folder);
  ::chmod(folder.c_str(), 0555);
  {
    Unprivileged user;
    if (!WritesRefusedIn(folder)) GTEST_SKIP() << "permission bits do not apply to this user";
    auto reg = Machine();
    // A key that cannot be saved makes OpenKey return false without throwing. No key is open
    // afterwards, so the write below is refused as well.
    EXPECT_FALSE(reg->OpenKey(kConfig, true));
    EXPECT_EQ(ErrorOf([&] { reg->WriteInteger("Delay", 3); }), "Failed to set data for 'Delay'");
  }
  EXPECT_FALSE(std::filesystem::exists(store));
}

TEST_F(RegistryTest, DamagedStoreIsReportedWithFileAndLineAndNeverOverwritten) {
  struct Case {
    const char* name;
    const char* text;
    int line;
  } cases[] = {
      {"no header", "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n", 1},
      {"value before any key", "REGEDIT4\n\n\"Delay\"=dword:00000003\n", 3},
      {"dword with a letter", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"Delay\"=dword:0000000g\n", 3},
      {"string without its closing quote", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"Modem\"=\"abc\n",
       3},
      {"backslash not escaped", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"Path\"=\"C:\\Q-Tor\"\n", 3},
      {"unknown root key", "REGEDIT4\n\n[HKEY_NOWHERE\\X]\n", 3},
      {"half a hex byte", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"B\"=hex:01,2\n", 3},
      {"key line without ']'", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\X\n", 2},
      {"stray text", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\nDelay=3\n", 3},
  };
  for (const auto& c : cases) {
    WriteText(store, c.text);
    // Only the start of the message, up to the colon after the line number, is compared. The
    // explanation behind it may be worded freely.
    const std::string expected =
        "Damaged registry store '" + store + "', line " + std::to_string(c.line) + ": ";
    auto reg = Machine();
    // Being allowed to create the key must not lead to a fresh store in place of the damaged one,
    // so this open has to throw just like the read-only one.
    EXPECT_EQ(ErrorOf([&] { reg->OpenKey(kConfig, true); }).substr(0, expected.size()), expected)
        << c.name;
    EXPECT_EQ(ErrorOf([&] { reg->OpenKeyReadOnly(kConfig); }).substr(0, expected.size()), expected)
        << c.name;
    EXPECT_EQ(ReadText(store), c.text) << c.name;
  }
}

TEST_F(RegistryTest, StoreDamagedAfterOpeningIsNotOverwrittenByAWrite) {
  auto reg = Machine();
  ASSERT_TRUE(reg->OpenKey(kConfig, true));
  const std::string damaged = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n\"Delay\"=dword:\n";
  // The file is replaced while reg still holds the key it opened from the good version.
  WriteText(store, damaged);
  // The write looks at the file again before saving. The error therefore names the damage, instead
  // of the general "Failed to set data" message, and the open copy is not saved over the file.
  EXPECT_EQ(ErrorOf([&] { reg->WriteInteger("Delay", 3); }),
            "Damaged registry store '" + store + "', line 3: dword: needs 1 to 8 hex digits");
  EXPECT_EQ(ReadText(store), damaged);
}

// A NUL inside a string is kept through the store file, and only the hex form's
// terminating 00 is dropped.
TEST_F(RegistryTest, AStringHoldingANulRoundTripsWhole) {
  // The length is given because the literal would otherwise end at its first NUL: 4 + 1 + 4 + 1 =
  // 10 characters, the last one a NUL of the text itself.
  const std::string text("pass\0word\0", 10);
  {
    auto reg = Machine();
    ASSERT_TRUE(reg->OpenKey(kConfig, true));
    reg->WriteString("Secret", text);
  }
  // Of the two zeros at the end, the first belongs to the text and the second is the terminator.
  // Dropping all trailing zeros on reading would lose a character.
  EXPECT_NE(ReadText(store).find("\"Secret\"=hex(1):70,61,73,73,00,77,6f,72,64,00,00\n"),
            std::string::npos);
  auto reg = Machine();
  ASSERT_TRUE(reg->OpenKeyReadOnly(kConfig));
  EXPECT_EQ(reg->ReadString("Secret"), text);
}

// The store holds the direct-access password: a new one is its owner's alone; one
// that exists keeps the bits it was given.
TEST_F(RegistryTest, ANewStoreIsReadableByItsOwnerOnly) {
  const mode_t mask = ::umask(0);  // nothing masked: the store itself must ask for 0600
  {
    auto reg = Machine();
    ASSERT_TRUE(reg->OpenKey(kConfig, true));
    reg->WriteInteger("Delay", 3);
  }
  struct stat st {};
  ASSERT_EQ(::stat(store.c_str(), &st), 0);
  // The mask removes the file type bits that st_mode also holds, leaving just the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  ::chmod(store.c_str(), 0640);
  {
    // This save meets an existing file whose bits differ from those of a new store, so falling
    // back to 0600 would be noticed.
    auto reg = Machine();
    ASSERT_TRUE(reg->OpenKey(kConfig, true));
    reg->WriteInteger("Delay", 4);
  }
  ASSERT_EQ(::stat(store.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ::umask(mask);
}

// A store reached through a link whose target is not there yet is written at the
// target; the link stays. Temporary files that a crashed save left are removed.
TEST_F(RegistryTest, ADanglingLinkIsWrittenThroughAndStaleTemporaryFilesGo) {
  const std::string real = temp / "elsewhere/velto.reg";
  std::filesystem::create_directories(folder);
  // A relative link target is resolved from the folder of the link, not from the current folder:
  // config/../elsewhere is the elsewhere folder beside config.
  std::filesystem::create_symlink("../elsewhere/velto.reg", store);
  WriteText(temp / "elsewhere/.velto.reg.velto-tmp-a1B2c3", "REGEDIT4\n");  // left by a crash
  // This name and the next share the prefix ".velto.reg." with the temporary file but lack its
  // "velto-tmp-" part, so a cleanup that went by the prefix alone would delete them.
  WriteText(temp / "elsewhere/.velto.reg.keep", "not one of ours\n");
  WriteText(temp / "elsewhere/.velto.reg.backup", "the operator's own copy\n");
  {
    auto reg = Machine();
    ASSERT_TRUE(reg->OpenKey(kConfig, true));
    reg->WriteInteger("Delay", 3);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(store));
  EXPECT_NE(ReadText(real).find("\"Delay\"=dword:00000003"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(temp / "elsewhere/.velto.reg.velto-tmp-a1B2c3"));
  EXPECT_TRUE(std::filesystem::exists(temp / "elsewhere/.velto.reg.keep"));
  // The full listing also shows that the save just made left no temporary file of its own.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(temp / "elsewhere"))
    names.push_back(e.path().filename().string());
  // A directory iterator returns entries in no particular order, so they are sorted before the
  // comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".velto.reg.backup", ".velto.reg.keep", "velto.reg"}));
}

// Large stores load in one pass: every value, the later data of a name given twice
// under its first spelling, many keys.
TEST_F(RegistryTest, ALargeStoreLoadsWhole) {
  constexpr int kValues = 80000;
  std::string text = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\" + std::string(kConfig) + "]\n";
  for (int i = 0; i < kValues; ++i) text += "\"Value" + std::to_string(i) + "\"=dword:00000001\n";
  // This repeats the name of value 7 in another case and with another type. The key has 80001
  // value lines but 80000 names, and the string replaces the dword.
  text += "\"VALUE7\"=\"later\"\n";
  for (int i = 0; i < 20000; ++i)
    text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Many\\K" + std::to_string(i) + "]\n@=\"x\"\n";
  WriteText(store, text);

  auto reg = Machine();
  ASSERT_TRUE(reg->OpenKeyReadOnly(kConfig));
  const std::vector<std::string> names = reg->GetValueNames();
  // The count is asserted, not just expected, because the lines below index into the list.
  ASSERT_EQ(names.size(), static_cast<size_t>(kValues));
  EXPECT_EQ(names[7], "Value7");
  EXPECT_EQ(names.back(), "Value79999");
  EXPECT_EQ(reg->ReadString("Value7"), "later");
  EXPECT_EQ(reg->ReadInteger("Value79999"), 1);
  // With the key still open, the next path would be looked up below it, as it has no leading
  // backslash.
  reg->CloseKey();
  ASSERT_TRUE(reg->OpenKeyReadOnly("SOFTWARE\\Many\\K19999"));
  EXPECT_EQ(reg->ReadString(""), "x");
}

// A damaged line is quoted by a short excerpt, however long it is.
TEST_F(RegistryTest, AnErrorQuotesAShortExcerptOfAHugeLine) {
  // The size makes a message that copied the whole line impossible to miss.
  const std::string huge(5'000'000, 'a');
  // Both lines fail by different routes: one is a hex value with far too many digits for one byte,
  // the other a root key name that is not known.
  for (const std::string& line : {"\"B\"=hex:" + huge, "[HKEY_" + huge + "\\X]"}) {
    WriteText(store, "REGEDIT4\n[HKEY_LOCAL_MACHINE\\X]\n" + line + "\n");
    const std::string error = ErrorOf([&] { Machine()->OpenKeyReadOnly(kConfig); });
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the message.
    EXPECT_EQ(error.rfind("Damaged registry store '" + store + "', line 3: ", 0), 0u) << error;
    // The allowance of 200 characters covers the fixed wording and the excerpt; the store path is
    // counted apart because its length depends on the temporary folder.
    EXPECT_LT(error.size(), store.size() + 200);
  }
}

TEST_F(RegistryTest, ValueNamesInEnumerationOrder) {
  auto reg = Machine();
  ASSERT_TRUE(reg->OpenKey(kConfig, true));
  // The names are not in alphabetical order, so a sorted listing would be told apart from one in
  // the order of writing.
  for (const char* name : {"StartMode", "Delay", "ComNum", "Method"}) reg->WriteInteger(name, 1);
  reg->WriteInteger("delay", 4);  // rewritten where it stands, with its first spelling
  // Deleting a value closes the gap and leaves the order of the others as it was.
  EXPECT_TRUE(reg->DeleteValue("ComNum"));
  const std::vector<std::string> expected = {"StartMode", "Delay", "Method"};
  EXPECT_EQ(reg->GetValueNames(), expected);
  // A second object reads the file, which shows that the order, the first spelling and the
  // deletion were saved and not just kept in memory.
  auto again = Machine();
  ASSERT_TRUE(again->OpenKeyReadOnly(kConfig));
  EXPECT_EQ(again->GetValueNames(), expected);
  EXPECT_EQ(again->ReadInteger("DELAY"), 4);
  EXPECT_TRUE(again->ValueExists("method"));
  EXPECT_FALSE(again->ValueExists("ComNum"));
}

TEST_F(RegistryTest, KeyPaths) {
  auto reg = Machine();
  EXPECT_FALSE(reg->OpenKey(kConfig, false)) << "missing key, not created";
  EXPECT_FALSE(reg->OpenKeyReadOnly(kConfig));
  EXPECT_FALSE(std::filesystem::exists(store)) << "nothing written";

  ASSERT_TRUE(reg->OpenKey(kConfig, true));
  EXPECT_EQ(ReadText(store),
            "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\KTL\\Velto2000\\Config]\n\n")
      << "a created key is written at once, empty";
  reg->WriteInteger("Delay", 3);

  auto other = Machine();
  // A leading backslash starts at the root key, and one at the end is ignored. CurrentPath drops
  // both but keeps the spelling the caller used, not the stored one.
  ASSERT_TRUE(other->OpenKeyReadOnly("\\software\\ktl\\VELTO2000\\config\\"));
  EXPECT_EQ(other->ReadInteger("Delay"), 3);
  EXPECT_EQ(other->CurrentPath(), "software\\ktl\\VELTO2000\\config");

  // The file has a line for the Config key alone; the keys above it exist by being part of its
  // path.
  ASSERT_TRUE(other->OpenKey("\\SOFTWARE\\KTL", false)) << "a key above a stored one exists";
  ASSERT_TRUE(other->OpenKey("Velto2000\\Config", false)) << "relative to the open key";
  EXPECT_EQ(other->CurrentPath(), "SOFTWARE\\KTL\\Velto2000\\Config");
  // The lookup fails after a successful open, so the check below can tell whether the open key was
  // lost.
  EXPECT_FALSE(other->OpenKey("\\SOFTWARE\\Nothing", false));
  EXPECT_EQ(other->CurrentPath(), "SOFTWARE\\KTL\\Velto2000\\Config")
      << "a failed open keeps the key";

  TRegistry user;  // HKEY_CURRENT_USER
  EXPECT_FALSE(user.OpenKeyReadOnly(kConfig)) << "roots are apart";
}

// VELTO_REGISTRY is taken as the full file name, with nothing added. Without it the path is built
// below XDG_CONFIG_HOME, and without that below .config in HOME. Each variable is unset before the
// next one is tried, so settings of the machine running the test do not interfere.
TEST(RegistryStorePath, Location) {
  {
    ScopedEnv a("VELTO_REGISTRY", "/somewhere/test.reg");
    EXPECT_EQ(RegistryStorePath(), "/somewhere/test.reg");
  }
  ScopedEnv a("VELTO_REGISTRY", std::nullopt);
  {
    ScopedEnv b("XDG_CONFIG_HOME", "/xdg");
    EXPECT_EQ(RegistryStorePath(), "/xdg/velto2000/registry.reg");
  }
  ScopedEnv b("XDG_CONFIG_HOME", std::nullopt);
  ScopedEnv c("HOME", "/home/op");
  EXPECT_EQ(RegistryStorePath(), "/home/op/.config/velto2000/registry.reg");
}

}  // namespace
