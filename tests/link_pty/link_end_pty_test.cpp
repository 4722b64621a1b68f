// The end of a link on real pseudo-terminals, with the real serial port, the real
// 100 ms engine timer and the program's Start: the far end pulled during Manager and
// direct connections, and a new port number during a connected modem call.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/timer_form.h"
#include "platform/comms/line_devices.h"
#include "platform/os/registry.h"
#include "platform/os/serial_map.h"
#include "platform/ui/application.h"
#include "startup/main_form.h"
#include "startup/setup_form.h"
#include "support/app_env.h"
#include "support/operator_hand.h"
#include "support/pty_far_end.h"
#include "windows/manager_form.h"

namespace {

bool WaitFor(const std::function<bool()>& done, int ms) { return QTest::qWaitFor(done, ms); }

int RetryLines() {
  const std::vector<std::string> lines = ManagerForm->ListBox1.Lines();
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("Comms Retry", 0) == 0;
  }));
}

class LinkEndOverPty : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureWindows();
    Application->Boxes.clear();
    Application->BoxScript = [](const TBoxRecord&) { return IDOK; };
    Application->ModalScript = nullptr;
  }
  void TearDown() override {
    TTimerForm& f = *TimerForm;
    if (f.EngineState != esIdle) {
      f.EngineState = esClose;
      WaitFor([&] { return f.EngineState == esIdle; }, 5000);
    }
    f.Timer1.SetEnabled(false);
    f.ApdComPort1.SetOpen(false);
    ClearLinkSettings();
    Application->BoxScript = nullptr;
  }

  // The end of a lost link: its report as box `index` of those shown, the engine idle
  // with its timer off, the port closed, the main window in place of the access window.
  static void ExpectLostConnectionReported(size_t index) {
    ASSERT_GT(Application->Boxes.size(), index);
    EXPECT_EQ(Application->Boxes[index].Text, "Lost Connection");
    EXPECT_EQ(Application->Boxes[index].Caption, "Comms Error");
    EXPECT_EQ(TimerForm->EngineState, esIdle);
    EXPECT_FALSE(TimerForm->Timer1.Enabled());
    EXPECT_FALSE(TimerForm->ApdComPort1.Open());
    EXPECT_FALSE(ManagerForm->IsVisible());
    EXPECT_TRUE(Form1->IsVisible());
  }

  // A Manager that holds no program, on COM6 as Start finds it.
  static std::unique_ptr<PtyFarEnd> ManagerWithoutProgramOnCom6() {
    sim::SimConfig config;
    config.manager.application = 0;
    auto far = std::make_unique<PtyFarEnd>(config);
    MapComPort(far->SlavePath(), 6);
    StoreLinkSettings(6, amManager);
    return far;
  }
};

// Each test's pseudo-terminal gets whatever number the system hands out. A COM number
// mapped again must name the new device, not stay with one mapped before it (gone, or
// by now another program's terminal).
TEST(ComPortMapping, AComNumberMappedAgainNamesTheDeviceMappedLast) {
  EnsureWindows();
  PtyFarEnd first, second;
  ASSERT_TRUE(first.Valid() && second.Valid());
  MapComPort(first.SlavePath(), 6);
  MapComPort(second.SlavePath(), 6);
  EXPECT_EQ(ComPortDevicePath(6), second.SlavePath());
  MapComPort(first.SlavePath(), 7);
  EXPECT_EQ(ComPortDevicePath(7), first.SlavePath());
  EXPECT_EQ(ComPortDevicePath(6), second.SlavePath());
}

struct PulledCase {
  const char* name;
  uint8_t method;
  sim::Mode mode;
};
void PrintTo(const PulledCase& c, std::ostream* os) { *os << c.name; }

class Pulled : public LinkEndOverPty, public ::testing::WithParamInterface<PulledCase> {};

// The port sees the line go within milliseconds; the link ends at the next tick with
// the lost connection's report, with no retries on a dead port before it.
TEST_P(Pulled, TheFarEndGoneEndsTheLinkAtOnceWithLostConnection) {
  TTimerForm& f = *TimerForm;
  sim::SimConfig config;
  config.mode = GetParam().mode;
  PtyFarEnd far(config);
  ASSERT_TRUE(far.Valid());
  MapComPort(far.SlavePath(), 6);
  StoreLinkSettings(6, GetParam().method);
  const int32_t polling = GetParam().method == amManager ? esManagerPoll : esDirectPoll;

  Form1->BitBtn1.Click();
  ASSERT_TRUE(
      WaitFor([&] { return f.EngineState >= polling && f.EngineState < esLinkLost; }, 20000))
      << "state " << f.EngineState;
  ASSERT_TRUE(Application->Boxes.empty());
  const int retries = RetryLines();

  far.Unplug();
  // Nine timeouts on a dead port would take about 93 s.
  ASSERT_TRUE(WaitFor([] { return !Application->Boxes.empty(); }, 5000))
      << "state " << f.EngineState;
  EXPECT_EQ(RetryLines(), retries);
  ExpectLostConnectionReported(0);
}

INSTANTIATE_TEST_SUITE_P(Connections, Pulled,
                         ::testing::Values(PulledCase{"Manager", amManager, sim::Mode::Manager},
                                           PulledCase{"Direct", amDirect, sim::Mode::DirectTimers}),
                         [](const auto& info) { return std::string(info.param.name); });

// A Manager with no program leaves the engine idle on the open line, the timer off and
// the access window up. A line lost then ends the link as in a connection: the lost
// connection's report at the next tick, not nine timeouts after the next download.
TEST_F(LinkEndOverPty, TheFarEndGoneWhileIdleOnAnOpenLineEndsTheLink) {
  TTimerForm& f = *TimerForm;
  const std::unique_ptr<PtyFarEnd> manager = ManagerWithoutProgramOnCom6();
  ASSERT_TRUE(manager->Valid());
  PtyFarEnd& far = *manager;

  Form1->BitBtn1.Click();
  ASSERT_TRUE(WaitFor([] { return !Application->Boxes.empty(); }, 20000))
      << "state " << f.EngineState;
  ASSERT_EQ(Application->Boxes[0].Text, "No program loaded in Manager");
  ASSERT_EQ(f.EngineState, esIdle);
  ASSERT_FALSE(f.Timer1.Enabled());
  ASSERT_TRUE(f.ApdComPort1.Open());
  ASSERT_TRUE(ManagerForm->IsVisible());

  far.Unplug();
  ASSERT_TRUE(WaitFor([] { return Application->Boxes.size() > 1; }, 5000))
      << "state " << f.EngineState;
  ExpectLostConnectionReported(1);
}

// The same line lost while the no-program box is still up: the engine's timer stays
// off, no tick runs under the box, and the lost connection is reported once the
// operator has closed it, one box at a time.
TEST_F(LinkEndOverPty, TheFarEndGoneUnderTheNoProgramBoxIsReportedAfterIt) {
  TTimerForm& f = *TimerForm;
  const std::unique_ptr<PtyFarEnd> manager = ManagerWithoutProgramOnCom6();
  ASSERT_TRUE(manager->Valid());
  PtyFarEnd& far = *manager;
  Application->BoxScript = nullptr;  // real boxes, each in a modal loop of its own

  std::vector<std::string> tops;  // the box on top, each time another came up
  std::vector<int32_t> states_under_box;
  bool timer_ran_under_box = false;
  std::chrono::steady_clock::time_point unplugged_at;
  int pressed = 0;
  // Presses every box that comes (a box over another, too), the no-program box once
  // the line has been gone long enough for several ticks had the timer been on.
  OperatorHand hand([&] {
    const std::string top = OpenBoxText();
    if (top.empty()) return pressed >= 2;
    if (tops.empty() || tops.back() != top) tops.push_back(top);
    if (top == "No program loaded in Manager") {
      timer_ran_under_box = timer_ran_under_box || f.Timer1.Enabled();
      if (states_under_box.empty() || states_under_box.back() != f.EngineState)
        states_under_box.push_back(f.EngineState);
      const auto now = std::chrono::steady_clock::now();
      if (unplugged_at == std::chrono::steady_clock::time_point{}) {
        far.Unplug();
        unplugged_at = now;
      }
      if (now - unplugged_at < std::chrono::milliseconds(800)) return false;
    }
    PressBoxOk();
    ++pressed;
    return false;
  });

  Form1->BitBtn1.Click();
  ASSERT_TRUE(WaitFor([&] { return hand.Done() && OpenBoxText().empty(); }, 30000))
      << "state " << f.EngineState << ", boxes " << ::testing::PrintToString(tops);
  EXPECT_EQ(tops, (std::vector<std::string>{"No program loaded in Manager", "Lost Connection"}));
  EXPECT_EQ(states_under_box, (std::vector<int32_t>{esIdle, esLinkLost}));
  EXPECT_FALSE(timer_ran_under_box);
  ASSERT_EQ(Application->Boxes.size(), 2u);  // recorded as each closes
  EXPECT_EQ(Application->Boxes[0].Text, "No program loaded in Manager");
  ExpectLostConnectionReported(1);
}

// A connected modem call, then Start with COM5 set up: the port leaves the call's
// device for COM5's and the Manager there is polled; the call is over, and nothing
// reports it as lost.
TEST_F(LinkEndOverPty, ANewPortNumberDuringAConnectedCallOpensThatPort) {
  TTimerForm& f = *TimerForm;
  sim::SimConfig modem;
  modem.modem_front = true;
  modem.modem.connect_delay_ms = 300;
  PtyFarEnd call(modem);
  PtyFarEnd com;
  ASSERT_TRUE(call.Valid() && com.Valid());
  {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(kLineDevicesKey, true));
    reg.WriteString("Pty modem", call.SlavePath());
  }
  MapComPort(com.SlavePath(), 5);
  StoreLinkSettings(cnModem, amManager, "Pty modem");
  OperatorHand picker([] {
    if (ModalWindowName() != "PhoneNumberSelector") return false;
    TypeInModal("NumberEdit", "5551234");
    ClickInModal("OkButton");
    return true;
  });

  Form1->BitBtn1.Click();
  ASSERT_TRUE(WaitFor([&] { return f.EngineState == esManagerPoll; }, 20000))
      << "state " << f.EngineState;
  ASSERT_TRUE(f.ApdTapiDevice1.CallActive());
  ASSERT_EQ(f.ApdComPort1.DevicePath(), call.SlavePath());
  EXPECT_EQ(call.Modem().Dialed(), std::vector<std::string>{"5551234"});

  StoreLinkSettings(5, amManager);
  Form1->BitBtn1.Click();
  EXPECT_EQ(f.ApdComPort1.DevicePath(), com.SlavePath());
  EXPECT_TRUE(f.ApdComPort1.Open());
  EXPECT_FALSE(f.ApdTapiDevice1.CallActive());
  ASSERT_TRUE(
      WaitFor([&] { return !com.Sim().Sent().empty() && f.EngineState == esManagerPoll; }, 20000))
      << "state " << f.EngineState;
  EXPECT_EQ(f.ApdComPort1.DevicePath(), com.SlavePath());
  EXPECT_TRUE(Application->Boxes.empty());
}

}  // namespace
