#pragma once
// The Setup dialog: the configuration as plain fields, their load from and save to
// the registry, and the controls that the engine reads live.
#include <cstdint>

#include "platform/comms/phone_selector.h"
#include "platform/comms/phonebook.h"
#include "platform/comms/phonebook_editor.h"
#include "platform/ui/form.h"
#include "startup/registry_keys.h"

// Comms Selection and Access Method values.
constexpr uint8_t cnModem = 0;
constexpr uint8_t amDirect = 0;
constexpr uint8_t amManager = 1;
// Auto Start Setting values.
constexpr uint8_t smLampsOff = 0;
constexpr uint8_t smLampsOn = 1;
constexpr uint8_t smWaitButton = 2;
// Intercom option values.
constexpr uint8_t imOff = 0;
constexpr uint8_t imAllRooms = 1;
constexpr uint8_t imPerRoom = 2;

constexpr const char* kDefaultFolder = "C:\\Q-Tor";
constexpr const char* kPhonebookFile = "\\VeltoPhoneBook.INI";
// The fixed number of `Delete` (its default, and what replaces an out-of-range entry
// at OK) is the REG_DWORD "PasswordDefault" under the Config key, set by whoever
// installs the console; never written by the program. Missing, of another type or
// outside 0..65535, it is kDeleteFallback.
constexpr const char* kDeleteDefaultValue = "PasswordDefault";
constexpr int32_t kDeleteFallback = 1234;

class TSetupForm : public TForm {
 public:
  TSetupForm();

  void LoadSettings();
  void SaveSettings();
  void FillComPortList();
  void PickComPort();
  // The fixed number of `Delete` (see kDeleteDefaultValue).
  int32_t DeleteDefault() const;

  // Handlers.
  void RadioGroup1Click();
  void BitBtn1Click();
  void BitBtn3Click();
  void Edit5Click();
  void RadioGroup2Click();
  void CheckBox1Click();
  void BitBtn2Click();
  void CommPortClick();
  void CommPortEnter();

  // Setup configuration, in declaration order.
  uint8_t ComNum = 0;
  uint8_t Method = 0;
  uint8_t Delay = 0;
  uint8_t StartMode = 0;
  int32_t Delete = 0;
  uint8_t NonTapi = 0;
  uint8_t Before = 0;
  uint8_t After = 0;
  char Path[205] = {};

  // Controls; containers come before what they hold.
  TRadioGroup RadioGroup1;
  TPanel Panel2;
  TLabel Label1;
  TEdit Edit1;
  TRadioGroup RadioGroup3;
  TGroupBox GroupBox1;
  TEdit Edit5;
  TRadioGroup RadioGroup2;
  TGroupBox GroupBox3;
  TEdit Edit3;
  TGroupBox GroupBox2;
  TLabel Label2;
  TRadioGroup RadioGroup4;
  TCheckBox CheckBox1;
  TBitBtn BitBtn2;
  TBitBtn BitBtn1;
  TBitBtn BitBtn3;
  TCheckBox CheckBox2;
  TCheckBox CheckBox3;
  TComboBox CommPort;
  TApdPhonebook ApdPhonebook1;
  TApdPhonebookEditor ApdPhonebookEditor1;
  TApdPhoneNumberSelector ApdPhoneNumberSelector1;
};

extern TSetupForm* SetupForm;
