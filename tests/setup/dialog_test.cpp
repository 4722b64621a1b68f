// The Setup dialog's handlers, the port list, Intercom Setup and the TAPI device
// selection.
#include <QTest>
#include <QWidget>
#include <filesystem>

#include "platform/comms/line_devices.h"
#include "platform/os/serial_map.h"
#include "setup/setup_env.h"
#include "startup/main_form.h"

namespace {

TEST_F(SetupTest, TheDialogShowsItsLayout) {
  EXPECT_EQ(Dialog().Caption(), "Setup");
  EXPECT_EQ(Dialog().Edit1.Hint(), "This is the session delay before the session starts");
  EXPECT_EQ(Dialog().Edit3.PasswordChar(), '*') << "the password is masked";
  EXPECT_FALSE(Dialog().GroupBox3.Enabled());
  EXPECT_TRUE(Dialog().Edit5.ReadOnly());
  EXPECT_EQ(Dialog().BitBtn1.ModalResult(), mrOk);
  EXPECT_EQ(Dialog().BitBtn3.ModalResult(), mrRetry);
  EXPECT_EQ(Dialog().DefaultButton, &Dialog().BitBtn1);
  EXPECT_EQ(Dialog().CheckBox1.Caption(), "A&UX  Modem");
  EXPECT_EQ(Dialog().RadioGroup4.Caption(), "Session Protocol ");
  // The item's index is the COM number, with Modem at 0, so the last item, COM8, has index 8. The
  // tests below use index and port number interchangeably.
  EXPECT_EQ(Dialog().RadioGroup1.Items().back(), "COM&8");
  EXPECT_EQ(IntercomForm->Caption(), "Intercom Setup");
  EXPECT_EQ(IntercomForm->RadioGroup2.Items().front(),
            "Don't Play Messages During Cool Down and Dirty Room");

  WriteStore(
      Config("\"StartMode\"=dword:00000001\n\"Delay\"=dword:00000003\n"
             "\"ComNum\"=dword:00000002\n\"Method\"=dword:00000001\n"));
  // The script has to be in place before the button click below, which opens the dialog and runs
  // it.
  Modal = [](TForm& form) {
    EXPECT_EQ(form.ClientWidth(), 447);
    EXPECT_EQ(form.ClientHeight(), 475);
    Screenshot(form, "setup_dialog");
    return mrCancel;
  };
  Form1->BitBtn2.Click();
  EXPECT_EQ(shown, std::vector<std::string>{"SetupForm"});
  // Text() returns the real characters, as the mask affects only what is drawn. Code that reads
  // the field therefore needs no unmasking.
  EXPECT_EQ(Dialog().Edit3.Text(), std::to_string(kDeleteFallback)) << "held, only shown masked";
}

// Modem (port 0) and the AUX modem exclude each other. Choosing Modem unchecks the box, and
// checking the box on Modem moves the port to COM1, while a COM port already chosen stays.
// Choosing a COM port or checking the box also empties the TAPI device name, which goes with Modem
// only.
TEST_F(SetupTest, CommsSelectionAndAuxModemKeepEachOtherApart) {
  // The first three fields after the name are the state before the action and the action itself;
  // the rest is the state expected after it.
  struct Case {
    const char* name;
    int port_before;
    bool aux_before;
    std::function<void()> action;
    int com_num;
    bool aux;
    bool device_cleared;
  } cases[] = {
      {"COM3 clears the modem name", 0, false, [] { Dialog().RadioGroup1.Click(3); }, 3, false,
       true},
      {"Modem unchecks the AUX modem", 2, true, [] { Dialog().RadioGroup1.Click(0); }, 0, false,
       false},
      {"the AUX modem moves Modem to COM1", 0, false, [] { Dialog().CheckBox1.Click(); }, 1, true,
       true},
      {"the AUX modem leaves COM5 alone", 5, false, [] { Dialog().CheckBox1.Click(); }, 5, true,
       true},
      {"unchecking the AUX modem keeps the port", 4, true, [] { Dialog().CheckBox1.Click(); }, 4,
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog().RadioGroup1.SetItemIndex(c.port_before);
    Dialog().CheckBox1.SetChecked(c.aux_before);
    // The name is filled in after the port and the box, right before the action, so that an empty
    // name afterwards comes from the action.
    Tapi().SelectedDevice = "Line A";
    Dialog().Edit5.SetText("Line A");
    c.action();
    // The port is held twice, in ComNum and in the radio group, and the AUX choice in NonTapi and
    // the check box. Each pair must agree after every action.
    EXPECT_EQ(Dialog().ComNum, c.com_num);
    EXPECT_EQ(Dialog().RadioGroup1.ItemIndex(), c.com_num);
    EXPECT_EQ(Dialog().NonTapi, c.aux ? 1 : 0);
    EXPECT_EQ(Dialog().CheckBox1.Checked(), c.aux);
    EXPECT_EQ(Tapi().SelectedDevice, c.device_cleared ? "" : "Line A");
    EXPECT_EQ(Dialog().Edit5.Text(), c.device_cleared ? "" : "Line A");
  }
  Dialog().RadioGroup2.Click(0);
  EXPECT_EQ(Dialog().Method, amDirect);
  Dialog().RadioGroup2.Click(1);
  EXPECT_EQ(Dialog().Method, amManager);
}

// Serial ports mapped through the store, after whatever the machine has itself.
const std::string kPorts = Section(kSerialCommKey,
                                   "\"/dev/pts/91\"=\"COM1\"\n\"/dev/pts/93\"=\"COM3\"\n"
                                   "\"/dev/pts/95\"=\"COM12\"\n\"/dev/pts/97\"=\"CNCA0\"\n");

// Reads the list as it stands, without refilling it; CommPort.Enter() has to run first for current
// ports.
std::vector<std::string> PortList() {
  std::vector<std::string> items;
  const TComboBox& list = SetupForm->CommPort;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list.Item(i));
  return items;
}

// The machine's own ports come first in the list, so a port's index differs between machines and
// is looked up by name. A name not in the list gives the list's size, one past the last item, so
// ask only for listed ports.
int IndexOf(const std::string& port) {
  const auto items = PortList();
  return static_cast<int>(std::find(items.begin(), items.end(), port) - items.begin());
}

TEST_F(SetupTest, ThePortListShowsTheComNamesAndPickingOneSelectsIt) {
  WriteStore(kPorts);
  Dialog().CommPort.Enter();
  const auto items = PortList();
  // The comparison below steps back four items from the end, which needs at least four. Only these
  // are compared, since the machine's own ports may stand before them.
  ASSERT_GE(items.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(items.end() - 4, items.end()),
            (std::vector<std::string>{"COM1", "COM3", "COM12", "CNCA0"}));
  Dialog().CommPort.Enter();
  EXPECT_EQ(PortList(), items) << "refilled, not appended";

  // The number is what follows the first three characters. "COM3" gives 3, "COM12" gives 12 and is
  // limited to 8, and "CNCA0" leaves "A0", which fails to convert and leaves the port at 1.
  struct Case {
    const char* name;
    std::string port;
    int index;
    std::vector<std::string> boxes;
  } cases[] = {
      {"COM3", "COM3", 3, {}},
      {"COM12 is clamped to COM8", "COM12", 8, {}},
      {"CNCA0 is no number", "CNCA0", 1, {"'A0' is not a valid integer value"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog().RadioGroup1.SetItemIndex(1);
    Tapi().SelectedDevice = "Line A";
    Application->Boxes.clear();
    // Guard turns the conversion error into a message box, which BoxTexts then returns; without it
    // the exception would end the test.
    Application->Guard([&] { Dialog().CommPort.Choose(IndexOf(c.port)); });
    EXPECT_EQ(Dialog().RadioGroup1.ItemIndex(), c.index);
    EXPECT_EQ(Dialog().ComNum, c.index);
    EXPECT_EQ(BoxTexts(), c.boxes);
    // Index 1 is the starting port, so here it means that nothing was chosen and the device name
    // stays. A new case that really picks COM1 would need its own expectation.
    EXPECT_EQ(Tapi().SelectedDevice, c.index == 1 ? "Line A" : "") << "unchanged selection";
  }
}

// The values are added one by one as they are read. COM1 is in the list when the number under
// /dev/pts/92 raises the error, and COM3 after it is not reached, so COM1 is the last item.
TEST_F(SetupTest, APortValueThatIsNoStringIsReportedAfterTheEarlierOnes) {
  WriteStore(Section(kSerialCommKey,
                     "\"/dev/pts/91\"=\"COM1\"\n\"/dev/pts/92\"=dword:00000002\n"
                     "\"/dev/pts/93\"=\"COM3\"\n"));
  Application->Guard([] { Dialog().CommPort.Enter(); });
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Invalid data type for '/dev/pts/92'"});
  EXPECT_EQ(PortList().back(), "COM1");
}

TEST_F(SetupTest, WithoutSerialPortsTheListIsEmpty) {
  if (!MachineSerialDevices().empty()) GTEST_SKIP() << "this machine has serial ports";
  // The stale entry shows that entering the list clears it even when there is nothing to fill in.
  Dialog().CommPort.Add("stale");
  Dialog().CommPort.Enter();
  EXPECT_EQ(Dialog().CommPort.Count(), 0);
}

TEST_F(SetupTest, IntercomSetupTakesTheChoiceHoweverItIsClosed) {
  Dialog().LoadSettings();
  // Taken after the load, so the later comparison covers just what the Intercom window does.
  const std::string store = ReadText(StorePath());
  Modal = [](TForm& form) {
    // The cast to a reference throws if another form was opened, so a wrong window cannot pass
    // unnoticed.
    auto& intercom = dynamic_cast<TIntercomForm&>(form);
    Screenshot(intercom, "intercom_setup");
    // Index 2 of the first group becomes imPerRoom in Before, and index 1 of the second becomes
    // imAllRooms in After. The choice reaches the Setup dialog's fields although the window is
    // closed without a button.
    intercom.RadioGroup1.Click(2);
    intercom.RadioGroup2.Click(1);
    intercom.Close();  // the close box
    return mrNone;
  };
  Dialog().BitBtn2.Click();
  EXPECT_EQ(shown, std::vector<std::string>{"IntercomForm"});
  EXPECT_EQ(Dialog().Before, imPerRoom);
  EXPECT_EQ(Dialog().After, imAllRooms);
  EXPECT_EQ(ReadText(StorePath()), store) << "nothing is stored until OK";
  // Loading overwrites both the field and the radio group, so a choice that was never stored is
  // lost here.
  Dialog().LoadSettings();
  EXPECT_EQ(Dialog().Before, imOff) << "the next load brings the stored value back";
  EXPECT_EQ(IntercomForm->RadioGroup1.ItemIndex(), 0);
}

const std::string kLines =
    Section(kLineDevicesKey, "\"Line A\"=\"/dev/ttyUSB0\"\n\"Line B\"=\"/dev/ttyACM0\"\n");

// A missing key gives an empty list, not an error, while a value that is no string throws. The
// pairs hold the name shown to the user first and the device path second.
TEST_F(SetupTest, LineDevicesAreReadFromTheirKey) {
  EXPECT_TRUE(LineDevices(kLineDevicesKey).empty()) << "no key";
  WriteStore(kLines);
  EXPECT_EQ(LineDevices(kLineDevicesKey),
            (std::vector<std::pair<std::string, std::string>>{{"Line A", "/dev/ttyUSB0"},
                                                              {"Line B", "/dev/ttyACM0"}}));
  WriteStore(Section(kLineDevicesKey, "\"Line C\"=dword:00000001\n"));
  EXPECT_THROW(LineDevices(kLineDevicesKey), ERegistryException);
}

// Adapters by their stable names (a link just unplugged is left out), then the
// machine's other serial devices in COM order.
TEST_F(SetupTest, MachineModemDevicesAreAdaptersByIdThenSerialPorts) {
  TempFolder temp;
  const std::string by_id = temp / "by-id";
  std::filesystem::create_directories(by_id);
  WriteText(temp / "ttyUSB0", "");
  WriteText(temp / "ttyACM0", "");
  // A relative link is resolved from the folder it lies in, so this one leads to ttyUSB0 directly
  // under temp. The next link is absolute, and both must end at the full device path. The third
  // has no target and drops out.
  std::filesystem::create_symlink("../ttyUSB0", by_id + "/usb-Maker_Adapter-if00-port0");
  std::filesystem::create_symlink(temp / "ttyACM0", by_id + "/usb-Other_Modem-if00");
  std::filesystem::create_symlink(temp / "ttyUSB9", by_id + "/usb-Gone-if00-port0");
  // The order is mixed on purpose: ttyS1 comes before ttyS0 here and after it in the result. The
  // two devices already reached through a link are not listed a second time.
  const std::vector<std::string> devices = {"/dev/ttyS1", temp / "ttyUSB0", "/dev/ttyS0",
                                            temp / "ttyACM0"};
  EXPECT_EQ(MachineModemDevices(by_id, devices),
            (std::vector<std::pair<std::string, std::string>>{
                {by_id + "/usb-Maker_Adapter-if00-port0", temp / "ttyUSB0"},
                {by_id + "/usb-Other_Modem-if00", temp / "ttyACM0"},
                {"/dev/ttyS0", "/dev/ttyS0"},
                {"/dev/ttyS1", "/dev/ttyS1"}}));
  // A machine without the by-id folder is no error; its serial ports are still offered, with the
  // path serving as the name too.
  EXPECT_EQ(MachineModemDevices(temp / "none", {"/dev/ttyS0"}),
            (std::vector<std::pair<std::string, std::string>>{{"/dev/ttyS0", "/dev/ttyS0"}}));
}

// With no line device named in the store, the selection offers the machine's serial
// devices, and the one chosen is the device to dial on.
TEST_F(SetupTest, WithoutNamedLineDevicesTheSelectionOffersTheMachinesDevices) {
  WriteStore("");
  const auto machine = MachineModemDevices("/dev/serial/by-id", MachineSerialDevices());
  EXPECT_EQ(LineDeviceChoices(kLineDevicesKey), machine);
  WriteStore(kLines);
  auto with_lines = LineDevices(kLineDevicesKey);
  for (const auto& device : machine) {
    // Duplicates are recognised by the device path, not by the name. If the machine has
    // /dev/ttyUSB0, it appears once, as "Line A", and its by-id entry is left out.
    if (device.second != "/dev/ttyUSB0" && device.second != "/dev/ttyACM0")
      with_lines.push_back(device);
  }
  EXPECT_EQ(LineDeviceChoices(kLineDevicesKey), with_lines) << "named ones first, none twice";

  WriteStore("");
  std::vector<std::pair<std::string, std::string>> rows;
  Modal = [&](TForm& form) {
    auto& f = dynamic_cast<TLineDeviceForm&>(form);
    // Cells counts the device rows from 1, but Pick counts them from 0, so Pick(0) takes the
    // device read from row 1.
    for (int r = 1; r <= f.DeviceList.RowCountShown(); ++r)
      rows.emplace_back(f.DeviceList.Cells(0, r), f.DeviceList.Cells(1, r));
    if (!rows.empty()) f.DeviceList.Pick(0);
    // The click goes to the Qt widget itself, so the path from a real mouse event to the selection
    // is covered, unlike with Click().
    QTest::mouseClick(f.OkButton.Native(), Qt::LeftButton);
    return mrNone;
  };
  Dialog().RadioGroup1.SetItemIndex(0);
  Dialog().Edit5Click();
  // Checked before the skip, because it holds for a machine without devices too: both lists are
  // then empty. The checks after the skip need machine[0].
  EXPECT_EQ(rows, machine);
  if (machine.empty()) GTEST_SKIP() << "this machine has no serial device to choose";
  EXPECT_EQ(Tapi().SelectedDevice, machine[0].first);
  EXPECT_EQ(Dialog().Edit5.Text(), machine[0].first);
}

// Only OK takes over the picked device. Cancel and the close box leave "Line A" in place, both in
// the selected device and in the field that shows it.
TEST_F(SetupTest, TheSelectedModemFieldRunsTheDeviceSelection) {
  WriteStore(kLines);
  struct Case {
    const char* name;
    std::function<int(TLineDeviceForm&)> answer;
    std::string device;
  } cases[] = {
      {"confirmed",
       [](TLineDeviceForm& f) {
         f.DeviceList.Pick(1);
         f.OkButton.Click();
         return mrNone;
       },
       "Line B"},
      {"cancelled",
       [](TLineDeviceForm& f) {
         f.DeviceList.Pick(0);
         f.CancelButton1.Click();
         return mrNone;
       },
       "Line A"},
      {"closed with the close box",
       [](TLineDeviceForm& f) {
         // Another device is picked before closing, which shows that a pick alone changes nothing.
         f.DeviceList.Pick(1);
         f.Close();
         return mrNone;
       },
       "Line A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog().RadioGroup1.SetItemIndex(0);
    Tapi().SelectedDevice = "Line A";
    // No row has this value, so the check for 0 below fails if the selection never opens.
    int picked_first = -2;
    // The script refers to this round's c and picked_first, so it has to be set anew in each
    // round.
    Modal = [&](TForm& form) {
      auto& f = dynamic_cast<TLineDeviceForm&>(form);
      picked_first = f.DeviceList.Picked();
      return c.answer(f);
    };
    Dialog().Edit5Click();
    EXPECT_EQ(picked_first, 0) << "the current device is picked when the list opens";
    EXPECT_EQ(Tapi().SelectedDevice, c.device);
    EXPECT_EQ(Dialog().Edit5.Text(), c.device);
  }
  Modal = [](TForm& form) {
    Screenshot(form, "device_selection");
    return mrCancel;
  };
  Tapi().SelectDevice();
}

}  // namespace
