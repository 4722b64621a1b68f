// The AUX-modem link over a real pseudo-terminal, with the real serial port and the
// real 100 ms engine timer; the simulator's modem front (in real time) on the far end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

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
#include "platform/ui/timer.h"
#include "sim/simulator.h"
#include "startup/setup_form.h"
#include "support/app_env.h"

namespace {

using Clock = std::chrono::steady_clock;

// The simulator on a pseudo-terminal's master side, moved on in real time from a
// timer of the event loop. It holds the slave open itself, as a line that stays up.
class PtyFarEnd {
 public:
  explicit PtyFarEnd(sim::SimConfig config) : sim_(std::move(config)) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    char name[256] = {};
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
        ptsname_r(master_, name, sizeof name) != 0) {
      return;
    }
    slave_path_ = name;
    hold_ = open(name, O_RDWR | O_NOCTTY);
    termios raw{};
    if (hold_ >= 0 && tcgetattr(hold_, &raw) == 0) {
      cfmakeraw(&raw);
      tcsetattr(hold_, TCSANOW, &raw);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    last_ = Clock::now();
    pump_.OnTimer = [this] { Pump(); };
    pump_.SetEnabled(true);
  }
  ~PtyFarEnd() {
    pump_.SetEnabled(false);
    if (hold_ >= 0) close(hold_);
    if (master_ >= 0) close(master_);
  }

  bool Valid() const { return hold_ >= 0; }
  const std::string& SlavePath() const { return slave_path_; }
  sim::ModemFront& Modem() { return *sim_.Modem(); }

 private:
  void Pump() {
    uint8_t buffer[1024];
    for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;) {
      sim_.Receive(buffer, static_cast<size_t>(n));
    }
    const Clock::time_point now = Clock::now();
    sim_.AdvanceNs(std::chrono::duration_cast<std::chrono::nanoseconds>(now - last_).count());
    last_ = now;
    const std::vector<uint8_t> out = sim_.TakeOutput();
    if (!out.empty() && write(master_, out.data(), out.size()) < 0) ADD_FAILURE() << "pty write";
  }

  sim::Simulator sim_;
  int master_ = -1;
  int hold_ = -1;
  std::string slave_path_;
  TTimer pump_{2, false};
  Clock::time_point last_;
};

// A serial-port map entry in the store for as long as the test runs: one left
// behind would map the COM name to a pseudo-terminal that is gone, ahead of the
// next run's entry.
class ComMapping {
 public:
  ComMapping(const std::string& device, const std::string& com_name) : device_(device) {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (reg.OpenKey(kSerialComm, true)) reg.WriteString(device_, com_name);
  }
  ~ComMapping() {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (reg.OpenKey(kSerialComm, false)) reg.DeleteValue(device_);
  }

 private:
  static constexpr const char* kSerialComm = "\\HARDWARE\\DEVICEMAP\\SERIALCOMM";
  std::string device_;
};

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
  const ComMapping mapping(far.SlavePath(), "COM8");
  ASSERT_EQ(ComPortDevicePath(8), far.SlavePath());

  TTimerForm& f = *TimerForm;
  SetupForm->ComNum = 8;
  SetupForm->NonTapi = 1;
  SetupForm->Method = amManager;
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

  f.EngineState = esStart;
  f.Timer1.SetEnabled(true);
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

  EXPECT_FALSE(f.ApdComPort1.Open());
  EXPECT_FALSE(f.Timer1.Enabled());
  EXPECT_TRUE(Application->Boxes.empty());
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
