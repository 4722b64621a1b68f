// The configuration: its load from the registry store, OK's validation and the save.
#include <sys/stat.h>

#include "setup/setup_env.h"

namespace {

using std::filesystem::exists;
using std::filesystem::remove_all;

// Current() and the expected rows fill these members by position: {4, 0, 10, 0, -1, 1, 2, 1} means
// ComNum 4, Method 0, Delay 10, StartMode 0, Delete -1, NonTapi 1, Before 2, After 1. They are all
// int, so the compiler would not notice two swapped ones.
struct Fields {
  int ComNum, Method, Delay, StartMode, Delete, NonTapi, Before, After;
  bool operator==(const Fields&) const = default;
};

Fields Current() {
  const TSetupForm& s = *SetupForm;
  return {s.ComNum, s.Method, s.Delay, s.StartMode, s.Delete, s.NonTapi, s.Before, s.After};
}

// GoogleTest prints a failed comparison through this operator; without it the report would show
// raw bytes. It must stay in the namespace of Fields to be found.
std::ostream& operator<<(std::ostream& os, const Fields& f) {
  return os << "ComNum " << f.ComNum << ", Method " << f.Method << ", Delay " << f.Delay
            << ", StartMode " << f.StartMode << ", Delete " << f.Delete << ", NonTapi " << f.NonTapi
            << ", Before " << f.Before << ", After " << f.After;
}

constexpr int D = kDeleteFallback;

TEST_F(SetupTest, AnEmptyStoreGivesTheDefaultsAndTheDefaultFolder) {
  // An earlier test may have left the folder behind; only with it gone does the is_directory check
  // below prove that the load creates it.
  remove_all(DefaultFolder());
  Dialog().LoadSettings();
  EXPECT_EQ(Current(), (Fields{1, 1, 3, 1, D, 0, 0, 0}));
  EXPECT_TRUE(
      ReadText(StorePath()).find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\KTL\\Velto2000\\Config]") !=
      std::string::npos)
      << "the Config key is created";
  EXPECT_TRUE(std::filesystem::is_directory(DefaultFolder()));
  EXPECT_STREQ(Dialog().Path, "C:\\Q-Tor");
  EXPECT_EQ(Dialog().Label2.Caption(), "C:\\Q-Tor");
  EXPECT_EQ(Dialog().ApdPhonebook1.FileName(), "C:\\Q-Tor\\VeltoPhoneBook.INI");
  EXPECT_EQ(Dialog().RadioGroup1.ItemIndex(), 1);
  EXPECT_EQ(Dialog().RadioGroup2.ItemIndex(), 1);
  EXPECT_EQ(Dialog().RadioGroup3.ItemIndex(), 1);
  EXPECT_EQ(Dialog().Edit1.Text(), "3");
  EXPECT_EQ(Dialog().Edit3.Text(), std::to_string(D));
  EXPECT_EQ(Dialog().Edit5.Text(), "");
  EXPECT_FALSE(Dialog().CheckBox1.Checked());
  EXPECT_EQ(IntercomForm->RadioGroup1.ItemIndex(), 0);
  EXPECT_EQ(IntercomForm->RadioGroup2.ItemIndex(), 0);
  EXPECT_EQ(TimerForm->ApdComPort1.ComNumber(), 1);
  EXPECT_TRUE(shown.empty()) << "no device selection with a COM port";
  EXPECT_TRUE(Application->Boxes.empty()) << "reading failures are silent";
}

// StartMode, Delay and ComNum are read in that order, Method before Modem, and Delete, Before and
// After behind it. A missing or wrongly typed value ends the reading: what came before is kept,
// what follows is ignored even if stored. A missing Modem is the exception: it empties the device
// name and the reading goes on. PasswordDefault is taken even when StartMode is missing.
TEST_F(SetupTest, LoadTakesValuesUpToTheFirstThatFails) {
  // Holds five values, from StartMode 2 and Delay 6 to NonTapi 0, and stops short of Modem, so
  // that a row can append its own Modem or leave it missing.
  const std::string all_nine =
      "\"StartMode\"=dword:00000002\n\"Delay\"=dword:00000006\n\"ComNum\"=dword:00000000\n"
      "\"Method\"=dword:00000000\n\"NonTapi\"=dword:00000000\n";
  struct Case {
    const char* name;
    std::string values;
    int shown_port;  // what the Comms Selection shows before the load
    // CheckBox1 before the load. If the reading ends before NonTapi, this state becomes the
    // result: true with a failing ComNum gives NonTapi 1 although 0 is stored.
    bool prior_aux;
    std::string prior_device;
    Fields fields;
    std::string device;
    // The radio item and the port number can differ: ComNum 12 loaded while item 8 is shown leaves
    // item 8 but port 12, whereas with item 1 shown both become 8.
    int port_index;
    int port_number;
    bool device_selection;
  } cases[] = {
      {"only StartMode and Delay",
       "\"StartMode\"=dword:00000002\n\"Delay\"=dword:00000005\n",
       1,
       false,
       "",
       {1, 1, 5, 2, D, 0, 0, 0},
       "",
       1,
       1,
       false},
      {"ComNum stored as a string: NonTapi and the device keep their values",
       "\"StartMode\"=dword:00000000\n\"Delay\"=dword:00000007\n\"ComNum\"=\"3\"\n"
       "\"Method\"=dword:00000000\n\"NonTapi\"=dword:00000000\n\"Modem\"=\"Fast\"\n"
       "\"Delete\"=dword:0000002a\n\"Before\"=dword:00000001\n\"After\"=dword:00000002\n",
       1,
       true,
       "Old",
       {1, 1, 7, 0, D, 1, 0, 0},
       "Old",
       1,
       1,
       false},
      {"Modem missing: the reading goes on",
       "\"StartMode\"=dword:00000001\n\"Delay\"=dword:00000004\n\"ComNum\"=dword:00000002\n"
       "\"Method\"=dword:00000000\n\"NonTapi\"=dword:00000000\n\"Delete\"=dword:00000309\n"
       "\"Before\"=dword:00000002\n\"After\"=dword:00000001\n",
       2,
       false,
       "Old",
       {2, 0, 4, 1, 777, 0, 2, 1},
       "",
       2,
       2,
       false},
      {"Modem as a REG_DWORD: the reading stops, the device keeps its name",
       all_nine + "\"Modem\"=dword:00000005\n\"Delete\"=dword:00000309\n"
                  "\"Before\"=dword:00000002\n\"After\"=dword:00000002\n",
       0,
       false,
       "Old",
       {0, 0, 6, 2, D, 0, 0, 0},
       "Old",
       0,
       0,
       false},
      {"all nine values",
       "\"StartMode\"=dword:00000000\n\"Delay\"=dword:0000000a\n\"ComNum\"=dword:00000004\n"
       "\"Method\"=dword:00000000\n\"NonTapi\"=dword:00000001\n\"Modem\"=\"\"\n"
       "\"Delete\"=dword:ffffffff\n\"Before\"=dword:00000002\n\"After\"=dword:00000001\n",
       1,
       false,
       "",
       {4, 0, 10, 0, -1, 1, 2, 1},
       "",
       4,
       4,
       false},
      {"Delay 300 is taken as its low byte",
       "\"StartMode\"=dword:00000001\n\"Delay\"=dword:0000012c\n",
       1,
       false,
       "",
       {1, 1, 44, 1, D, 0, 0, 0},
       "",
       1,
       1,
       false},
      {"StartMode 5 is used as it is",
       "\"StartMode\"=dword:00000005\n",
       1,
       false,
       "",
       {1, 1, 3, 5, D, 0, 0, 0},
       "",
       1,
       1,
       false},
      {"ComNum 12 while COM1 is shown: COM8",
       "\"StartMode\"=dword:00000001\n\"Delay\"=dword:00000003\n\"ComNum\"=dword:0000000c\n",
       1,
       false,
       "",
       {8, 1, 3, 1, D, 0, 0, 0},
       "",
       8,
       8,
       false},
      {"ComNum 12 while COM8 is shown: stays 12",
       "\"StartMode\"=dword:00000001\n\"Delay\"=dword:00000003\n\"ComNum\"=dword:0000000c\n",
       8,
       false,
       "",
       {12, 1, 3, 1, D, 0, 0, 0},
       "",
       8,
       12,
       false},
      {"NonTapi 1 with ComNum 0 at the first load: selection, then COM1 with the AUX modem",
       "\"StartMode\"=dword:00000001\n\"Delay\"=dword:00000003\n\"ComNum\"=dword:00000000\n"
       "\"Method\"=dword:00000001\n\"NonTapi\"=dword:00000001\n",
       -1,
       false,
       "",
       {1, 1, 3, 1, D, 1, 0, 0},
       "",
       1,
       0,
       true},
      {"Modem with no device named: the selection runs",
       all_nine,
       1,
       false,
       "",
       {0, 0, 6, 2, D, 0, 0, 0},
       "",
       0,
       0,
       true},
      {"the fixed password number from its setting",
       "\"PasswordDefault\"=dword:000010e1\n",
       1,
       false,
       "",
       {1, 1, 3, 1, 4321, 0, 0, 0},
       "",
       1,
       1,
       false},
      {"a fixed password number out of range is not taken",
       "\"PasswordDefault\"=dword:00011170\n",
       1,
       false,
       "",
       {1, 1, 3, 1, D, 0, 0, 0},
       "",
       1,
       1,
       false},
  };
  // SetUp() runs once for the whole test, so each row sets the store, the controls and the device
  // itself; otherwise one row's result would leak into the next. Stored numbers are hexadecimal:
  // Delay 12c is 300, whose low byte 2c gives 44; PasswordDefault 10e1 is 4321 and is taken, 11170
  // is 70000 and is not.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteStore(Config(c.values));
    Dialog().RadioGroup1.SetItemIndex(c.shown_port);
    Dialog().CheckBox1.SetChecked(c.prior_aux);
    Tapi().SelectedDevice = c.prior_device;
    // Modal is not set in this test, so a selection is recorded here and cancelled; without the
    // clear, one row's entry would count for the next.
    shown.clear();

    Dialog().LoadSettings();

    EXPECT_EQ(Current(), c.fields);
    EXPECT_EQ(Tapi().SelectedDevice, c.device);
    EXPECT_EQ(Dialog().Edit5.Text(), c.device);
    EXPECT_EQ(Dialog().RadioGroup1.ItemIndex(), c.port_index);
    EXPECT_EQ(Dialog().CheckBox1.Checked(), c.fields.NonTapi != 0);
    EXPECT_EQ(TimerForm->ApdComPort1.ComNumber(), c.port_number);
    EXPECT_EQ(!shown.empty(), c.device_selection);
    EXPECT_EQ(Dialog().Edit1.Text(), std::to_string(c.fields.Delay));
    // The dialog shows no item past index 2: StartMode 5 stays 5 in the member but appears as item
    // 2.
    EXPECT_EQ(Dialog().RadioGroup3.ItemIndex(), std::min(c.fields.StartMode, 2));
    EXPECT_EQ(Dialog().Edit3.Text(), std::to_string(c.fields.Delete));
    EXPECT_EQ(IntercomForm->RadioGroup1.ItemIndex(), c.fields.Before);
    EXPECT_EQ(IntercomForm->RadioGroup2.ItemIndex(), c.fields.After);
  }
}

TEST_F(SetupTest, TheWorkingFolderComesFromTheApplicationPathEntry) {
  // The phone-book name adds 19 characters, backslash included, so 181 would give a file name of
  // 200, one more than the 199 that is accepted at the end of this test.
  const std::string long_folder = "D:\\" + std::string(178, 'x');  // 181 characters
  struct Case {
    const char* name;
    std::string sections;
    std::string path;
  } cases[] = {
      {"no application-path entry", "", "C:\\Q-Tor"},
      {"an empty Path", Section(kAppPathKey, "\"Path\"=\"\"\n"), "C:\\Q-Tor"},
      {"no Path value", Section(kAppPathKey, "\"Other\"=\"D:\\\\Salon\"\n"), "C:\\Q-Tor"},
      {"a Path of REG_DWORD type", Section(kAppPathKey, "\"Path\"=dword:00000001\n"), "C:\\Q-Tor"},
      {"a folder", Section(kAppPathKey, "\"Path\"=\"D:\\\\Salon\"\n"), "D:\\Salon"},
      {"an expandable string", Section(kAppPathKey, "\"Path\"=hex(2):44,3a,5c,53,00\n"), "D:\\S"},
      {"a folder too long for the phone-book file name",
       Section(kAppPathKey,
               "\"Path\"=\"" + long_folder.substr(0, 2) + "\\\\" + long_folder.substr(3) + "\"\n"),
       "C:\\Q-Tor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteStore(c.sections);
    // Removed for every row so that the exists() check works both ways: the fallback has to create
    // the folder, and a row with its own folder must not.
    remove_all(DefaultFolder());
    Dialog().LoadSettings();
    EXPECT_EQ(std::string(Dialog().Path), c.path);
    EXPECT_EQ(Dialog().Label2.Caption(), c.path);
    EXPECT_EQ(Dialog().ApdPhonebook1.FileName(), c.path + "\\VeltoPhoneBook.INI");
    EXPECT_EQ(exists(DefaultFolder()), c.path == "C:\\Q-Tor") << "the default folder is created";
  }
  // A folder that fits exactly: the file name is 199 characters.
  const std::string fits = long_folder.substr(0, 180);
  // Registry text doubles backslashes, so the one at index 2 is left out of both substr() calls
  // and written as a pair; the loaded path still has 180 characters.
  WriteStore(
      Section(kAppPathKey, "\"Path\"=\"" + fits.substr(0, 2) + "\\\\" + fits.substr(3) + "\"\n"));
  Dialog().LoadSettings();
  EXPECT_EQ(std::string(Dialog().Path), fits);
  EXPECT_EQ(Dialog().ApdPhonebook1.FileName().size(), 199u);
}

TEST_F(SetupTest, DiagnosticsKeepsTheTypedValueAndOkStoresDelayThree) {
  WriteStore(Config("\"StartMode\"=dword:00000001\n\"Delay\"=dword:00000005\n"));
  // Has to be set before the load, or Edit1 would be overwritten with the stored 5.
  Dialog().CheckBox3.SetChecked(true);
  Dialog().Edit1.SetText("8005");
  Dialog().LoadSettings();
  EXPECT_EQ(Dialog().Edit1.Text(), "8005") << "the diagnostics value stays";
  EXPECT_EQ(Dialog().Delay, 5);
  // OK reads Edit1, not the loaded Delay: 8005 lies outside 0 to 10, so 3 is stored while the text
  // is left alone.
  PressOk();
  EXPECT_EQ(Stored("Delay"), 3);
  EXPECT_EQ(Dialog().Edit1.Text(), "8005");
  Dialog().CheckBox3.SetChecked(false);
}

// OK takes the leading number of a text and treats an empty text as 0. A Delay outside 0 to 10
// becomes 3, so "11" gives 3 and "7x" gives 7. A password outside 0 to 65535 becomes the fallback,
// so "65536" gives D and "65535x" gives 65535.
TEST_F(SetupTest, OkValidatesAndSavesInItsOrder) {
  struct Case {
    const char* name;
    std::string delay_text;
    int start_mode_index;
    std::string password_text;
    int delay, start_mode, password;
  } cases[] = {
      {"empty texts give 0", "", 0, "", 0, 0, 0},
      {"a minus one is out of range", "-1", 1, "-1", 3, 1, D},
      {"a number followed by a letter", "7x", 2, "65535x", 7, 2, 65535},
      {"above the range", "11", -1, "65536", 3, 0, D},
      {"the range's ends", "10", 2, " +0", 10, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteStore("");
    Dialog().LoadSettings();
    Dialog().Edit1.SetText(c.delay_text);
    Dialog().RadioGroup3.SetItemIndex(c.start_mode_index);
    Dialog().Edit3.SetText(c.password_text);
    Dialog().RadioGroup1.Click(5);
    PressOk();
    EXPECT_TRUE(Application->Boxes.empty());
    EXPECT_EQ(Dialog().ModalResult(), mrOk);
    EXPECT_EQ(Dialog().Delay, c.delay);
    EXPECT_EQ(Dialog().StartMode, c.start_mode);
    EXPECT_EQ(Dialog().Delete, c.password);
    EXPECT_EQ(Stored("Delay"), c.delay);
    EXPECT_EQ(Stored("StartMode"), c.start_mode);
    EXPECT_EQ(Stored("Delete"), c.password);
    EXPECT_EQ(Stored("ComNum"), 5);
    EXPECT_EQ(TimerForm->ApdComPort1.ComNumber(), 5) << "the port number is pushed";
  }
  // The write order, as it stands in the store.
  const std::string text = ReadText(StorePath());
  // Offsets of the names in the text left by the last row; rising offsets prove the order. A
  // missing name yields npos, the largest size_t, which at the end of the list would still count
  // as sorted, hence the separate check.
  std::vector<size_t> at;
  for (const char* v : {"\"Delay\"", "\"StartMode\"", "\"ComNum\"", "\"Method\"", "\"NonTapi\"",
                        "\"Delete\"", "\"Before\"", "\"After\"", "\"Modem\"=\"\""}) {
    at.push_back(text.find(v));
    EXPECT_NE(at.back(), std::string::npos) << v;
  }
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << text;
}

// Loading cuts Delay 300 to 44 but keeps StartMode 5. OK then finds 44 above 10 and stores 3, and
// it takes StartMode from the selected item, 2.
TEST_F(SetupTest, StoredOutOfRangeValuesAreReplacedAtOk) {
  WriteStore(Config("\"StartMode\"=dword:00000005\n\"Delay\"=dword:0000012c\n"));
  Dialog().LoadSettings();
  EXPECT_EQ(Dialog().Edit1.Text(), "44");
  PressOk();
  EXPECT_EQ(Stored("Delay"), 3);
  EXPECT_EQ(Stored("StartMode"), 2) << "the dialog showed the last item";
}

TEST_F(SetupTest, OkWithModemAndNoDeviceRunsTheSelectionBeforeWritingModem) {
  WriteStore(
      Section(kLineDevicesKey, "\"Line A\"=\"/dev/ttyUSB0\"\n\"Line B\"=\"/dev/ttyUSB1\"\n"));
  Dialog().LoadSettings();
  // The click must follow the load, which selects COM1 for the empty configuration; only now is
  // item 0, the modem, chosen with no device named.
  Dialog().RadioGroup1.Click(0);
  Modal = [](TForm& form) {
    auto& list = dynamic_cast<TLineDeviceForm&>(form);
    list.DeviceList.Pick(1);
    list.OkButton.Click();
    return mrNone;
  };
  PressOk();
  EXPECT_EQ(shown, std::vector<std::string>{"LineDeviceSelection"});
  EXPECT_EQ(Dialog().Edit5.Text(), "Line B");
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKeyReadOnly(kConfigKey));
  EXPECT_EQ(reg.ReadString("Modem"), "Line B");
  EXPECT_EQ(TimerForm->ApdComPort1.ComNumber(), 0);
}

TEST_F(SetupTest, ARefusedWriteShowsOneBoxNamingDelayAndChangesNothingElse) {
  struct Case {
    const char* name;
    bool key_exists;
  } cases[] = {{"the key cannot be created", false}, {"the key cannot be written", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteStore(
        Config("\"StartMode\"=dword:00000001\n\"Delay\"=dword:00000003\n"
               "\"ComNum\"=dword:00000002\n"));
    Dialog().LoadSettings();
    ASSERT_EQ(TimerForm->ApdComPort1.ComNumber(), 2);

    TempFolder temp;
    const std::string store = temp / "registry.reg";
    WriteText(store, c.key_exists ? ReadText(StorePath()) : "REGEDIT4\n\n");
    // From here StorePath() names the temporary store, so the copy of the loaded one has to be
    // made before this line.
    ScopedEnv env("VELTO_REGISTRY", store);
    Dialog().Edit1.SetText("7");
    Dialog().RadioGroup1.Click(6);
    ::chmod(store.c_str(), 0444);
    ::chmod(temp.Path().c_str(), 0555);
    // File and folder are read-only by now. The folder matters too, because a store could also be
    // replaced by renaming a new file over it.
    const std::string before = ReadText(store);
    Application->Boxes.clear();
    {
      Unprivileged user;
      // A privileged process ignores permission bits; the write would then succeed, so the test is
      // skipped rather than failed.
      if (!WritesRefusedIn(temp.Path())) GTEST_SKIP() << "permission bits do not apply";
      PressOk();
    }
    // Delay is the first value OK writes, so a single box naming it shows that the writing ends at
    // the first refusal.
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Failed to set data for 'Delay'"});
    EXPECT_EQ(Application->Boxes.front().Caption, Application->Title());
    EXPECT_EQ(ReadText(store), before) << "nothing written";
    EXPECT_EQ(TimerForm->ApdComPort1.ComNumber(), 2) << "the port number is not pushed";
    EXPECT_EQ(Dialog().ModalResult(), mrOk) << "the dialog closes all the same";
    EXPECT_EQ(Dialog().Delay, 7);
    EXPECT_EQ(Dialog().ComNum, 6);
  }
}

TEST_F(SetupTest, ADamagedStoreIsReportedAndKept) {
  const std::string damaged = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\KTL\nthis is no line\n";
  WriteText(StorePath(), damaged);
  // Unlike a missing value, a store that cannot be parsed makes the load throw; Guard() turns that
  // error into the box checked below.
  Application->Guard([] { Dialog().LoadSettings(); });
  ASSERT_EQ(Application->Boxes.size(), 1u);
  EXPECT_NE(Application->Boxes[0].Text.find(StorePath()), std::string::npos)
      << Application->Boxes[0].Text;
  EXPECT_EQ(ReadText(StorePath()), damaged);
}

}  // namespace
