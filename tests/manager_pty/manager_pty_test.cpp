// The whole Manager-mode road on a real serial line: the program's engine with the
// real 100 ms timer on a pseudo-terminal, the simulator program at 9600-baud pace
// on the other end. Bounded in time; each wait fails the test when it runs out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/timer_form.h"
#include "platform/os/registry.h"
#include "platform/ui/application.h"
#include "startup/main_form.h"
#include "startup/setup_form.h"
#include "support/app_env.h"
#include "support/sim_program.h"
#include "windows/manager_form.h"
#include "windows/start_session_form.h"

namespace {

// Runs the event loop (the engine's timer ticks in it) until done() holds.
bool WaitUntil(const std::function<bool()>& done, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Application->ProcessMessages();
    usleep(1000);
  }
  return true;
}

std::string StatusOfRoom1() { return ManagerForm->StringGrid1.Cells(2, 1); }

TEST(ManagerPty, ASessionStartedThroughTheDialogRunsAndClosingTheWindowEndsTheLink) {
  EnsureWindows();
  // The simulator's minute lasts five seconds: long enough for the poll to show each
  // phase, short enough not to set the suite's time.
  SimProgram sim({"--minute-ms", "5000"});
  ASSERT_FALSE(sim.Path().empty()) << "velto-sim did not start";
  {
    // A start delay of one minute; the values after it keep their defaults
    // (COM1, Manager access).
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    reg.OpenKey(kConfigKey, true);
    reg.WriteInteger("StartMode", smLampsOn);
    reg.WriteInteger("Delay", 1);
    reg.CloseKey();
  }
  TimerForm->ApdComPort1.SetDeviceOverride(sim.Path());
  Application->Boxes.clear();
  Application->BoxScript = [](const TBoxRecord&) { return IDOK; };

  Form1->BitBtn1.Click();
  ASSERT_TRUE(WaitUntil(
      [] { return ManagerForm->StringGrid1.Cells(3, 1) == " 10" && StatusOfRoom1() == "Ready"; },
      30))
      << "state " << TimerForm->EngineState;
  EXPECT_TRUE(ManagerForm->IsVisible());
  EXPECT_EQ(ManagerForm->StringGrid1.Cells(3, 9), "  ----");

  Application->ModalScript = [](TForm&) {
    StartSessionForm->Edit2.SetText("10");
    StartSessionForm->BitBtn1.Click();
    return mrNone;
  };
  ManagerForm->StringGrid1.Select(1, 1);
  Application->ModalScript = nullptr;
  EXPECT_EQ(ManagerForm->ListBox1.Line(0), "Start Session in Room 1 for 10 minutes ");
  ASSERT_TRUE(WaitUntil([] { return StatusOfRoom1() == "Delay"; }, 15));
  // Sent and answered; the operands stay as they went out: room, minutes, start
  // mode, the delay's minute count.
  const TCommandSlot& sent = TimerForm->CommandSlots[1];
  EXPECT_EQ(sent.Code, 0);
  EXPECT_EQ(std::vector<int>({sent.Op1, sent.Op2, sent.Op3, sent.Op4, sent.Op5}),
            std::vector<int>({1, 10, smLampsOn, 1, 0}));
  // The session (fifty seconds here) outlasts the wait: the test ends at its start.
  ASSERT_TRUE(WaitUntil([] { return StatusOfRoom1() == "ON"; }, 15));
  Screenshot(*ManagerForm, "manager_form_session");

  ManagerForm->Close();
  ASSERT_TRUE(WaitUntil([] { return TimerForm->EngineState == esIdle; }, 15));
  EXPECT_FALSE(TimerForm->Timer1.Enabled());
  EXPECT_FALSE(TimerForm->ApdComPort1.Open());
  EXPECT_FALSE(ManagerForm->IsVisible());
  EXPECT_TRUE(Application->Boxes.empty());
  TimerForm->ApdComPort1.SetDeviceOverride("");
}

}  // namespace
