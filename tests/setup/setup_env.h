#pragma once
// The Setup tests' fixture: the program's windows, a registry store written fresh for
// every test, and scripted modal windows and boxes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/timer_form.h"
#include "platform/comms/line_devices.h"
#include "platform/os/registry.h"
#include "platform/ui/application.h"
#include "registry/temp_files.h"
#include "startup/intercom_form.h"
#include "startup/setup_form.h"
#include "support/app_env.h"

inline std::string StorePath() { return std::getenv("VELTO_REGISTRY"); }

inline std::string Section(const std::string& key, const std::string& values) {
  return "[HKEY_LOCAL_MACHINE\\" + key + "]\n" + values + "\n";
}
inline std::string Config(const std::string& values) { return Section(kConfigKey, values); }

// Where "C:\Q-Tor" lives in this test program.
inline std::string DefaultFolder() { return TestTempDir() + "/drives/c/Q-Tor"; }

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureWindows();
    WriteStore("");
    Application->Boxes.clear();
    Application->BoxScript = [](const TBoxRecord& box) {
      return (box.Flags & 0x0F) == MB_YESNO ? IDYES : IDOK;
    };
    // Any modal window not scripted by the test is recorded and cancelled.
    Application->ModalScript = [this](TForm& form) {
      shown.push_back(form.Name());
      return Modal ? Modal(form) : mrCancel;
    };
    Dialog().CheckBox3.SetChecked(false);
    Dialog().CheckBox1.SetChecked(false);
    Dialog().RadioGroup1.SetItemIndex(1);
    Tapi().SelectedDevice.clear();
  }
  void TearDown() override {
    Application->BoxScript = nullptr;
    Application->ModalScript = nullptr;
  }

  static TSetupForm& Dialog() { return *SetupForm; }
  static TApdTapiDevice& Tapi() { return TimerForm->ApdTapiDevice1; }

  // The whole store: REGEDIT4 and the given sections.
  static void WriteStore(const std::string& sections) {
    WriteText(StorePath(), "REGEDIT4\n\n" + sections);
  }
  // The OK button as the operator presses it: an escaping error goes to the error box.
  static void PressOk() {
    Application->Guard([] { Dialog().BitBtn1.Click(); });
  }
  static std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const TBoxRecord& b : Application->Boxes) texts.push_back(b.Text);
    return texts;
  }
  // A REG_DWORD of the Config key as stored, or -999 when missing.
  static int32_t Stored(const std::string& name) {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(kConfigKey) || !reg.ValueExists(name)) return -999;
    return reg.ReadInteger(name);
  }

  std::vector<std::string> shown;    // names of the modal windows shown
  std::function<int(TForm&)> Modal;  // the test's answer to a modal window
};
