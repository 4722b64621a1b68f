// The AUX-modem link over a real pseudo-terminal, with the real serial port and the
// real 100 ms engine timer; the simulator's modem front (in real time) on the far end.
#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/timer_form.h"
#include "platform/comms/phone_selector.h"
#include "platform/os/registry.h"
#include "platform/os/serial_map.h"
#include "platform/ui/application.h"
#include "sim/simulator.h"
#include "startup/main_form.h"
#include "startup/setup_form.h"
#include "support/app_env.h"
#include "support/pty_far_end.h"

namespace {

using Clock = std::chrono::steady_clock;

bool WaitFor(const std::function<bool()>& done, int ms) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    QTest::qWait(5);
  }
  return true;
}

TEST(AuxModemOverPty, DialsConnectsAndHangsUpOnTheWire) {
  EnsureWindows();
  sim::SimConfig config;
  config.modem_front = true;
  config.modem.connect_delay_ms = 300;
  PtyFarEnd far(config);
  ASSERT_TRUE(far.Valid());
  const ComPortsMapped mapping({{far.SlavePath(), 8}});
  ASSERT_EQ(ComPortDevicePath(8), far.SlavePath());

  TTimerForm& f = *TimerForm;
  // The settings as Start loads them, which also makes the working folder that the
  // picker's phone book is written to (each test starts without one).
  StoreLinkSettings(8, amManager);
  {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(kConfigKey, true));
    reg.WriteInteger("NonTapi", 1);
  }
  Application->Boxes.clear();
  Application->BoxScript = [](const TBoxRecord&) { return IDOK; };
  // The picker is answered at once; the dialer runs in the event loop, timers and
  // engine ticks going on, until it closes by itself.
  Application->ModalScript = [&](TForm& form) {
    if (auto* picker = dynamic_cast<TPhoneNumberSelectorForm*>(&form)) {
      picker->NumberEdit.SetText("5551234");
      return mrOk;
    }
    EXPECT_EQ(&form, &f.ApdDialerDialog1);
    WaitFor([&] { return form.ModalResult() != mrNone; }, 10000);
    return mrNone;
  };
  int32_t state_at_connect = -1;
  const TNotifyEvent connected = f.ApdModem1.OnModemIsConnected;
  f.ApdModem1.OnModemIsConnected = [&] {
    connected();
    state_at_connect = f.EngineState;
  };

  Form1->BitBtn1.Click();
  ASSERT_TRUE(WaitFor([&] { return state_at_connect != -1; }, 10000));
  EXPECT_EQ(state_at_connect, esConnected);
  EXPECT_TRUE(f.ApdComPort1.Open());
  EXPECT_EQ(far.Modem().Dialed(), std::vector<std::string>{"5551234"});
  EXPECT_TRUE(far.Modem().Online());

  f.EngineState = esClose;  // as the idle poll does on the operator's close
  ASSERT_TRUE(WaitFor([&] { return f.EngineState == esIdle; }, 5000));
  f.ApdModem1.OnModemIsConnected = connected;
  Application->ModalScript = nullptr;
  Application->BoxScript = nullptr;
  ClearLinkSettings();

  EXPECT_FALSE(f.ApdComPort1.Open());
  EXPECT_FALSE(f.Timer1.Enabled());
  EXPECT_TRUE(Application->Boxes.empty()) << Application->Boxes[0].Text;
  // On the wire: "+++", a second and a half of silence, "ATH0" and its return.
  const std::vector<sim::ReceivedPiece>& pieces = far.Modem().Received();
  ASSERT_GE(pieces.size(), 2u);
  const sim::ReceivedPiece& escape = pieces[pieces.size() - 2];
  const sim::ReceivedPiece& hangup = pieces.back();
  EXPECT_EQ(escape.bytes.substr(escape.bytes.size() >= 3 ? escape.bytes.size() - 3 : 0), "+++");
  EXPECT_EQ(hangup.bytes, "ATH0\r");
  EXPECT_GE(hangup.at - escape.until, 1400 * sim::kNsPerMs);
  EXPECT_EQ(far.Modem().Escapes().size(), 1u);
  EXPECT_EQ(far.Modem().HangUps(), 1);
  EXPECT_FALSE(far.Modem().CarrierUp());
}

}  // namespace
