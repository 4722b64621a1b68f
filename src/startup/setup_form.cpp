#include "startup/setup_form.h"

#include <cstring>
#include <string>

#include "engine/timer_form.h"
#include "platform/os/paths.h"
#include "platform/os/registry.h"
#include "platform/os/serial_map.h"
#include "platform/text/convert.h"
#include "startup/intercom_form.h"

TSetupForm* SetupForm = nullptr;

namespace {

// A working folder from the registry is taken only when the phone-book file name
// built from it fits its 199 characters (and so the folder its 204); a longer one
// gives the default folder rather than a cut, wrong folder.
constexpr size_t kMaxFileName = 199;
constexpr size_t kMaxFolder = kMaxFileName - std::char_traits<char>::length(kPhonebookFile);

}  // namespace

TSetupForm::TSetupForm()
    : TForm("SetupForm", "Setup"),
      RadioGroup1(
          this, "RadioGroup1", 16, 16, 105, 361, "Comms Selection",
          {"&Modem", "COM&1", "COM&2", "COM&3", "COM&4", "COM&5", "COM&6", "COM&7", "COM&8"}, 1,
          TTabOrder{0}),
      Panel2(this, "Panel2", 136, 16, 297, 129, "", TTabOrder{1}),
      Label1(&Panel2, "Label1", 56, 16, 0, 0, "Default Session Delay &Time"),
      Edit1(&Panel2, "Edit1", 8, 8, 41, 21, "Edit1"),
      RadioGroup3(
          &Panel2, "RadioGroup3", 8, 40, 281, 81, "Auto Start Setting",
          {"After Delay Time Start Time with Lamps OFF",
           "After Delay Time Start Time with Lamps ON", "No Delay, Wait for Button Press in Room"}),
      GroupBox1(this, "GroupBox1", 136, 152, 297, 57, "S&elected Modem", TTabOrder{4}),
      Edit5(this, "Edit5", 144, 176, 281, 21, "", TTabOrder{3}),
      RadioGroup2(this, "RadioGroup2", 136, 216, 297, 41, "Access Method",
                  {"&VELTO DIRECT", "Q-Tor \u00ae Ma&nager"}, 2, TTabOrder{2}),
      GroupBox3(this, "GroupBox3", 136, 264, 297, 57, "Velto Direct Password", TTabOrder{9}),
      Edit3(&GroupBox3, "Edit3", 8, 24, 281, 21, "0"),
      GroupBox2(this, "GroupBox2", 136, 328, 297, 33, "Current Directory:", TTabOrder{7}),
      Label2(&GroupBox2, "Label2", 16, 16, 0, 0, "Label2"),
      RadioGroup4(this, "RadioGroup4", 136, 368, 297, 33, "Session Protocol ", {"Q-Tor", "OXU"}, 2,
                  TTabOrder{12}),
      CheckBox1(this, "CheckBox1", 16, 384, 105, 17, "A&UX  Modem", TTabOrder{8}),
      BitBtn2(this, "BitBtn2", 16, 416, 105, 25, "&Intercom Setup", bkCustom, TTabOrder{10}),
      BitBtn1(this, "BitBtn1", 144, 416, 129, 25, "&OK", bkOK, TTabOrder{5}),
      BitBtn3(this, "BitBtn3", 280, 416, 129, 25, "&Phone Book", bkCustom, TTabOrder{6}),
      CheckBox2(this, "CheckBox2", 416, 416, 17, 17, "", TTabOrder{11}),
      CheckBox3(this, "CheckBox3", 16, 448, 81, 17, "Diagnostics", TTabOrder{13}),
      CommPort(this, "CommPort", 152, 448, 249, 21, csDropDown, TTabOrder{14}) {
  SetBorderStyle(bsDialog);
  SetClientSize(447, 475);
  SetPosition(poScreenCenter);
  SetColor(clBtnFace);
  SetFont(TFont{});

  Label1.SetFocusControl(&Edit1);
  Edit1.SetHint("This is the session delay before the session starts", true);
  RadioGroup3.SetItemIndex(smLampsOn);
  Edit5.SetReadOnly(true);
  RadioGroup2.SetItemIndex(amManager);
  GroupBox3.SetEnabled(false);
  Edit3.SetPasswordChar('*');  // the direct-access password is never shown
  RadioGroup4.SetItemIndex(0);
  BitBtn1.SetDefault(true);
  BitBtn3.SetModalResult(mrRetry);
  CheckBox2.SetAccessibleName("Bed types up to 254");  // it has no caption to announce
  CommPort.SetText("Check Available Comm Ports");

  ApdPhonebookEditor1.Phonebook = &ApdPhonebook1;
  ApdPhoneNumberSelector1.Phonebook = &ApdPhonebook1;

  // Bound last: the initial states above run no handler.
  RadioGroup1.OnClick = [this] { RadioGroup1Click(); };
  RadioGroup2.OnClick = [this] { RadioGroup2Click(); };
  CheckBox1.OnClick = [this] { CheckBox1Click(); };
  Edit5.OnClick = [this] { Edit5Click(); };
  BitBtn1.OnClick = [this] { BitBtn1Click(); };
  BitBtn2.OnClick = [this] { BitBtn2Click(); };
  BitBtn3.OnClick = [this] { BitBtn3Click(); };
  CommPort.OnEnter = [this] { CommPortEnter(); };
  // Opening the list shows the machine's ports as they are now, also when the focus
  // was already in it (an adapter plugged in meanwhile, a dialog shown again).
  CommPort.OnDropDown = [this] { FillComPortList(); };
  CommPort.OnClick = [this] { CommPortClick(); };
}

int32_t TSetupForm::DeleteDefault() const {
  try {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (reg.OpenKeyReadOnly(kConfigKey)) {
      const int32_t stored = reg.ReadInteger(kDeleteDefaultValue);
      if (stored >= 0 && stored <= 65535) return stored;
    }
  } catch (const ERegistryException&) {
    // not set, or not a number: the fallback
  }
  return kDeleteFallback;
}

void TSetupForm::LoadSettings() {
  TApdTapiDevice& tapi = TimerForm->ApdTapiDevice1;

  // NonTapi and the device name keep their values when the reading stops before them.
  Delay = 3;
  StartMode = smLampsOn;
  ComNum = 1;
  Method = amManager;
  Delete = DeleteDefault();
  Before = imOff;
  After = imOff;
  Path[0] = '\0';

  {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    reg.OpenKey(kConfigKey, true);  // when it fails, the first read fails
    // The first read that fails ends the block; later values keep their defaults.
    try {
      StartMode = static_cast<uint8_t>(reg.ReadInteger("StartMode"));
      Delay = static_cast<uint8_t>(reg.ReadInteger("Delay"));
      ComNum = static_cast<uint8_t>(reg.ReadInteger("ComNum"));
      Method = static_cast<uint8_t>(reg.ReadInteger("Method"));
      NonTapi = reg.ReadInteger("NonTapi") != 0;
      tapi.SelectedDevice = reg.ReadString("Modem");  // missing reads as empty
      Delete = reg.ReadInteger("Delete");
      Before = static_cast<uint8_t>(reg.ReadInteger("Before"));
      After = static_cast<uint8_t>(reg.ReadInteger("After"));
    } catch (const ERegistryException&) {
    }
    reg.CloseKey();

    if (reg.OpenKeyReadOnly(kAppPathKey)) {
      try {
        const std::string folder = reg.ReadString("Path");
        if (folder.size() <= kMaxFolder) std::strcpy(Path, folder.c_str());
      } catch (const ERegistryException&) {
      }
    }
    reg.CloseKey();
  }

  if (Path[0] == '\0') {
    std::strcpy(Path, kDefaultFolder);
    CreateDir(kDefaultFolder);  // an existing folder stays; a failure is not examined
  }

  Label2.SetCaption(Path);
  RadioGroup1.SetItemIndex(ComNum);
  RadioGroup2.SetItemIndex(Method);
  if (!CheckBox3.Checked()) Edit1.SetText(IntToStr(Delay));  // else the diagnostics value
  RadioGroup3.SetItemIndex(StartMode);
  Edit3.SetText(IntToStr(Delete));
  IntercomForm->RadioGroup1.SetItemIndex(Before);
  IntercomForm->RadioGroup2.SetItemIndex(After);

  TimerForm->ApdComPort1.SetComNumber(ComNum);
  if (ComNum == cnModem && tapi.SelectedDevice.empty()) tapi.SelectDevice();
  Edit5.SetText(tapi.SelectedDevice);
  CheckBox1.SetChecked(NonTapi != 0);
  ApdPhonebook1.SetFileName(std::string(Path) + kPhonebookFile);
}

void TSetupForm::BitBtn1Click() {
  const int32_t delay = StrToIntLoose(Edit1.Text());
  Delay = static_cast<uint32_t>(delay) > 10 ? 3 : static_cast<uint8_t>(delay);
  const int start_mode = RadioGroup3.ItemIndex();
  StartMode = static_cast<unsigned>(start_mode) > smWaitButton ? smLampsOff
                                                               : static_cast<uint8_t>(start_mode);
  const int32_t password = StrToIntLoose(Edit3.Text());
  Delete = static_cast<uint32_t>(password) > 65535 ? DeleteDefault() : password;
  SaveSettings();
}

// Not guarded: a refused write raises "Failed to set data for '<name>'", and the
// later writes, the device selection and the port number push are skipped.
void TSetupForm::SaveSettings() {
  TApdTapiDevice& tapi = TimerForm->ApdTapiDevice1;
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  reg.OpenKey(kConfigKey, true);  // when it fails, the first write fails
  reg.WriteInteger("Delay", Delay);
  reg.WriteInteger("StartMode", StartMode);
  reg.WriteInteger("ComNum", ComNum);
  reg.WriteInteger("Method", Method);
  reg.WriteInteger("NonTapi", NonTapi ? 1 : 0);
  reg.WriteInteger("Delete", Delete);
  reg.WriteInteger("Before", Before);
  reg.WriteInteger("After", After);
  if (ComNum == cnModem && tapi.SelectedDevice.empty()) {
    tapi.SelectDevice();
    Edit5.SetText(tapi.SelectedDevice);
  }
  reg.WriteString("Modem", tapi.SelectedDevice);
  reg.CloseKey();
  TimerForm->ApdComPort1.SetComNumber(ComNum);
}

void TSetupForm::RadioGroup1Click() {
  ComNum = static_cast<uint8_t>(RadioGroup1.ItemIndex());
  if (RadioGroup1.ItemIndex() != 0) {
    Edit5.SetText("");
    TimerForm->ApdTapiDevice1.SelectedDevice.clear();
  } else {
    CheckBox1.SetChecked(false);
  }
}

void TSetupForm::RadioGroup2Click() { Method = static_cast<uint8_t>(RadioGroup2.ItemIndex()); }

// The AUX modem always goes with a COM port.
void TSetupForm::CheckBox1Click() {
  if (CheckBox1.Checked()) {
    Edit5.SetText("");
    TimerForm->ApdTapiDevice1.SelectedDevice.clear();
    if (RadioGroup1.ItemIndex() == 0) RadioGroup1.SetItemIndex(1);
    NonTapi = 1;
  } else {
    NonTapi = 0;
  }
}

void TSetupForm::Edit5Click() {
  TimerForm->ApdTapiDevice1.SelectDevice();
  Edit5.SetText(TimerForm->ApdTapiDevice1.SelectedDevice);
}

// However the dialog was closed, its choice is taken.
void TSetupForm::BitBtn2Click() {
  IntercomForm->ShowModal();
  Before = static_cast<uint8_t>(IntercomForm->RadioGroup1.ItemIndex());
  After = static_cast<uint8_t>(IntercomForm->RadioGroup2.ItemIndex());
}

// The button's modal result closes the Setup dialog afterwards, without a save.
void TSetupForm::BitBtn3Click() { ApdPhonebookEditor1.Execute(); }

void TSetupForm::CommPortEnter() { FillComPortList(); }

void TSetupForm::CommPortClick() { PickComPort(); }

// The list shows the values' data (the COM names), never their names.
void TSetupForm::FillComPortList() {
  CommPort.Clear();
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  if (!reg.OpenKeyReadOnly(std::string("\\") + kSerialCommKey)) return;
  for (const std::string& name : reg.GetValueNames()) {
    if (reg.ValueExists(name)) CommPort.Add(reg.ReadString(name));
  }
}

// "COM" and two characters: the characters after the third are the port number.
void TSetupForm::PickComPort() {
  const std::string port = CommPort.Text();
  const std::string digits = port.size() > 3 ? port.substr(3, 2) : std::string();
  RadioGroup1.SetItemIndex(StrToInt(digits));
}
