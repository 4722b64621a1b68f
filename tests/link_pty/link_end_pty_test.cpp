// The end of a link on real pseudo-terminals, with the real serial port, the real
// 100 ms engine timer and the program's Start: the far end pulled during Manager and
// direct connections, and a new port number during a connected modem call.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/timer_form.h"
#include "platform/comms/line_devices.h"
#include "platform/os/registry.h"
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
};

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
  EXPECT_EQ(Application->Boxes[0].Text, "Lost Connection");
  EXPECT_EQ(Application->Boxes[0].Caption, "Comms Error");
  EXPECT_EQ(RetryLines(), retries);
  EXPECT_EQ(f.EngineState, esIdle);
  EXPECT_FALSE(f.Timer1.Enabled());
  EXPECT_FALSE(f.ApdComPort1.Open());
  EXPECT_TRUE(Form1->IsVisible());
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
  sim::SimConfig config;
  config.manager.application = 0;
  PtyFarEnd far(config);
  ASSERT_TRUE(far.Valid());
  MapComPort(far.SlavePath(), 6);
  StoreLinkSettings(6, amManager);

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
  EXPECT_EQ(Application->Boxes[1].Text, "Lost Connection");
  EXPECT_EQ(Application->Boxes[1].Caption, "Comms Error");
  EXPECT_EQ(f.EngineState, esIdle);
  EXPECT_FALSE(f.Timer1.Enabled());
  EXPECT_FALSE(f.ApdComPort1.Open());
  EXPECT_FALSE(ManagerForm->IsVisible());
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
