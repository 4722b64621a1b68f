// Opening and closing the link: COM port, AUX modem and TAPI call, over the in-memory
// port with the simulator's modem front behind it.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/timer_form.h"
#include "platform/comms/line_devices.h"
#include "platform/comms/phone_selector.h"
#include "platform/comms/phonebook.h"
#include "platform/os/registry.h"
#include "platform/os/serial_map.h"
#include "platform/ui/application.h"
#include "startup/main_form.h"
#include "startup/setup_form.h"
#include "support/app_env.h"
#include "support/engine_data.h"
#include "support/memory_port.h"
#include "support/operator_hand.h"
#include "support/sim_attach.h"
#include "windows/manager_form.h"
#include "windows/manager_params_form.h"
#include "windows/parameter_form.h"
#include "windows/status_form.h"
#include "windows/velto_direct.h"

namespace {

// SetUp stores this name with this path under kLineDevicesKey. The TAPI tests select the device by
// name and then expect the port to have been opened on the path, which shows that the lookup took
// place.
constexpr const char* kLineDevice = "Test modem";
constexpr const char* kLineDevicePath = "/dev/velto-test-modem";

// The order matters: OperatorCloseHidesTheWindowsInOrderWithoutABox compares the names recorded
// while closing with this list, element by element.
std::vector<TForm*> ConnectionWindows() {
  return {ManagerParamsForm, ParameterForm, VeltoDirect, StatusForm, ManagerForm};
}

// Fixture that steps the engine by hand. Tick calls the timer handler directly and then gives the
// simulator 100 ms, while RunUntil lets component timers run with the engine held still. The forms
// are shared by all tests, so SetUp puts back what an earlier test may have changed, and TearDown
// removes the scripts that capture this fixture.
class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureWindows();
    f = TimerForm;
    line = AttachMemoryDevice(f->ApdComPort1);
    // Engine steps should come from Tick alone, so the real timer starts switched off. StartEngine
    // enables it again because tests check the flag, but it can fire only while an event loop is
    // running.
    f->Timer1.SetEnabled(false);
    ResetEngineData();
    SetupForm->ComNum = 3;
    SetupForm->NonTapi = 0;
    SetupForm->Method = amManager;
    for (TForm* w : ConnectionWindows()) w->Hide();
    Form1->Hide();
    ManagerForm->ListBox1.Clear();
    Application->Boxes.clear();
    // Message boxes are answered with OK at once and still recorded in Application->Boxes, so a
    // test can look at them afterwards without blocking.
    Application->BoxScript = [](const TBoxRecord&) { return IDOK; };
    Application->ModalScript = [this](TForm& form) { return AnswerModal(form); };

    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(kLineDevicesKey, true));
    reg.WriteString(kLineDevice, kLineDevicePath);
    TApdTapiDevice& tapi = f->ApdTapiDevice1;
    tapi.SelectedDevice = kLineDevice;
    // No pause between retries and a 10 ms carrier poll keep several dial attempts, or a lost
    // carrier, well within the 5000 ms limit of RunUntil.
    tapi.RetryWait = 0;
    tapi.CarrierPollMs = 10;
    f->ApdDialerDialog1.RedialWait = 0;
  }

  void TearDown() override {
    // The modal script captures this, so it has to go before the fixture does. BoxScript stays
    // until the last line, so a box raised while the call and the port are taken down would still
    // be answered.
    Application->ModalScript = nullptr;
    f->ApdTapiDevice1.CancelCall();
    f->ApdComPort1.SetOpen(false);
    f->ApdComPort1.SetDeviceOverride("");
    f->Timer1.SetEnabled(false);
    f->EngineState = esIdle;
    sim_.reset();
    Application->BoxScript = nullptr;
  }

  // Stands in for the operator in each modal window. The picker gets `number`, or a cancel when
  // that is empty; the dialer runs dialer_script while it is open. Any other window fails the test
  // and is cancelled, so an unexpected modal shows up by name and does not hang the run.
  int AnswerModal(TForm& form) {
    if (auto* picker = dynamic_cast<TPhoneNumberSelectorForm*>(&form)) {
      ++pickers_shown;
      if (number.empty()) return mrCancel;
      picker->NumberEdit.SetText(number);
      return mrOk;
    }
    if (&form == &f->ApdDialerDialog1) return dialer_script ? dialer_script() : mrNone;
    ADD_FAILURE() << "unexpected modal window " << form.Name();
    return mrCancel;
  }

  // Puts a modem simulator behind the port. The config is taken by value, so a caller's
  // dial_result is kept while the front and the delay are forced here. With a 300 ms delay and 100
  // ms per Tick, a dial is answered after about three ticks.
  sim::Simulator& UseModemSim(sim::SimConfig config = sim::SimConfig()) {
    config.modem_front = true;
    config.modem.connect_delay_ms = 300;
    sim_ = std::make_unique<SimAttachment>(*line, config);
    return sim_->Sim();
  }
  // Valid only after UseModemSim, since sim_ is dereferenced without a check.
  sim::ModemFront& Modem() { return *sim_->Sim().Modem(); }

  // One engine tick, then 100 ms of the far end.
  void Tick(int count = 1) {
    for (int i = 0; i < count; ++i) {
      // The engine steps first and the far end second, so what the engine writes in one tick is
      // already being handled by the simulator before the next tick.
      f->Timer1Timer();
      if (sim_) sim_->Advance(100);
    }
  }
  // Lets the components' timers run (no engine ticks), the far end keeping pace.
  // Lets the components' own timers and events run in real time; engine ticks stay
  // in the test's hands (the engine timer is held off meanwhile).
  bool RunUntil(const std::function<bool()>& done, int ms = 5000) {
    // qWait runs the event loop, where an enabled Timer1 would add engine steps the test did not
    // ask for. It is held off for the wait and its state remembered.
    const bool ticking = f->Timer1.Enabled();
    f->Timer1.SetEnabled(false);
    bool ok = false;
    // Each round gives the far end 2 ms and waits 2 ms of real time, so 5000 ms means at most 2500
    // rounds. The limit counts rounds, not clock time. done() is tested before the first wait, so
    // a condition that already holds costs nothing.
    for (int waited = 0; waited < ms && !ok; waited += 2) {
      ok = done();
      if (ok) break;
      if (sim_) sim_->Advance(2);
      QTest::qWait(2);
    }
    // One last look after the final wait. The short circuit matters because done may have side
    // effects: AuxCloseHangsUpBeforeThePortCloses ticks the engine inside it, and a further call
    // after success would add a step.
    ok = ok || done();
    // Restores the value seen on entry, even if the engine switched the timer off inside done().
    // Timer1.Enabled() therefore says nothing about the engine after such a wait.
    f->Timer1.SetEnabled(ticking);
    return ok;
  }
  // Ticks (and the far end) until the engine is idle again.
  void TickUntilIdle(int limit = 20) {
    // Stops quietly at the limit without failing the test, so callers check the outcome
    // themselves.
    for (int i = 0; i < limit && f->EngineState != esIdle; ++i) Tick();
  }

  void StartEngine() {
    // Only sets the state; the first step happens at the next Tick, or when the real timer fires
    // in an event loop.
    f->EngineState = esStart;
    f->Timer1.SetEnabled(true);
  }

  // Runs the dialer in the modal script with engine ticks, until `done`.
  std::function<int()> DialerTicksUntil(std::function<bool()> done) {
    // The returned script runs inside the engine tick that opened the dialer, so its Tick calls
    // re-enter Timer1Timer, as real timer ticks do under a modal loop. It gives up after 100
    // ticks, and mrNone means the script picks no result of its own. `done` is copied, but
    // whatever it captures by reference must still exist when the dialer opens.
    return [this, done] {
      for (int i = 0; i < 100 && !done(); ++i) Tick();
      return mrNone;
    };
  }

  void ExpectNoBox() {
    // One failure per box, with caption and text, tells more than a wrong count would.
    for (const auto& box : Application->Boxes) ADD_FAILURE() << box.Caption << ": " << box.Text;
  }

  TTimerForm* f = nullptr;
  MemoryComDevice* line = nullptr;
  std::unique_ptr<SimAttachment> sim_;
  // What the operator types into the picker; empty means Cancel.
  std::string number = "5551234";
  int pickers_shown = 0;
  // Called while the dialer is open. When unset, the dialer gets mrNone straight away.
  std::function<int()> dialer_script;
};

// ---- COM port ----------------------------------------------------------------

struct PortFailure {
  const char* name;
  bool held;  // else missing
  const char* text;
};

class PortOpenFailure : public LinkTest, public ::testing::WithParamInterface<PortFailure> {};

// Opening takes one tick and the report another: the first ends in esCloseEnd with no box, the
// second shows the box, stops the timer and brings Form1 back.
TEST_P(PortOpenFailure, ReportedAtTheNextTickThenIdle) {
  // Port 3 matches the ComNum from SetUp. The path must be marked before the first tick, because
  // that tick tries to open it.
  const PortFailure& c = GetParam();
  (c.held ? line->HeldPaths : line->MissingPaths).insert(ComPortDevicePath(3));
  StartEngine();
  Tick();
  EXPECT_EQ(f->EngineState, esCloseEnd);
  EXPECT_TRUE(Application->Boxes.empty()) << "the report comes with the close end";
  Tick();
  ASSERT_EQ(Application->Boxes.size(), 1u);
  EXPECT_EQ(Application->Boxes[0].Text, c.text);
  EXPECT_EQ(Application->Boxes[0].Caption, "Comms Error");
  EXPECT_EQ(Application->Boxes[0].Flags, MB_OK) << "OK only, no icon";
  EXPECT_EQ(f->EngineState, esIdle);
  EXPECT_FALSE(f->Timer1.Enabled());
  EXPECT_TRUE(Form1->IsVisible());
  EXPECT_FALSE(f->ApdComPort1.Open());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortOpenFailure,
    ::testing::Values(PortFailure{"HeldByAnotherHandle", true, "Port Already in use"},
                      PortFailure{"DeviceMissing", false, "Port does not exist"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTest, OperatorCloseHidesTheWindowsInOrderWithoutABox) {
  StartEngine();
  Tick();
  ASSERT_EQ(f->EngineState, esConnected);
  ASSERT_TRUE(f->ApdComPort1.Open());

  std::vector<std::string> hidden;
  // The windows outlive this test while the wrappers point at the local `hidden`, so the original
  // handlers are kept and put back below. Keep to EXPECT in between: an ASSERT would return early
  // and leave handlers referring to a destroyed vector.
  std::vector<TNotifyEvent> saved;
  for (TForm* w : ConnectionWindows()) {
    w->Show();
    saved.push_back(w->OnHide);
    w->OnHide = [w, &hidden, original = w->OnHide] {
      hidden.push_back(w->Name());
      if (original) original();
    };
  }
  f->CloseRequest = 1;  // the operator closed the Manager access window
  f->EngineState = esClose;
  Tick();
  std::vector<int32_t> waits;
  for (int i = 0; i < 4; ++i) {
    // The state is noted before each tick, so the list holds the states being waited in. The
    // esClose tick leads to 1002, and four more ticks pass 1003, 1004 and 1005 to reach
    // esCloseEnd, with the port open throughout.
    waits.push_back(f->EngineState);
    EXPECT_TRUE(f->ApdComPort1.Open()) << "still open in " << f->EngineState;
    Tick();
  }
  EXPECT_EQ(waits, (std::vector<int32_t>{1002, 1003, 1004, 1005}));
  EXPECT_EQ(f->EngineState, esCloseEnd);
  Tick();
  const std::vector<TForm*> windows = ConnectionWindows();
  // windows and saved were filled in the same order, so the index pairs each form with its own
  // handler.
  for (size_t i = 0; i < windows.size(); ++i) windows[i]->OnHide = saved[i];

  std::vector<std::string> expected;
  for (TForm* w : windows) expected.push_back(w->Name());
  EXPECT_EQ(hidden, expected);
  ExpectNoBox();
  EXPECT_EQ(f->EngineState, esIdle);
  EXPECT_FALSE(f->ApdComPort1.Open());
  EXPECT_FALSE(f->Timer1.Enabled());
  EXPECT_TRUE(Form1->IsVisible());
  EXPECT_EQ(f->CloseRequest, 1) << "cleared only by the next Start";
}

struct MethodCase {
  const char* name;
  uint8_t method;
  int32_t next;
};

class MethodChoice : public LinkTest, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(MethodChoice, ConnectedGoesToManagerOnlyForOne) {
  SetupForm->Method = GetParam().method;
  StartEngine();
  Tick();
  ASSERT_EQ(f->EngineState, esConnected);
  // Set again so that the connected step reads the value under test, whatever the opening tick did
  // with it.
  SetupForm->Method = GetParam().method;
  Tick();
  EXPECT_EQ(f->EngineState, GetParam().next);
}

// The value 2 shows that the choice is "1 or anything else" and not a test for 0.
INSTANTIATE_TEST_SUITE_P(Cases, MethodChoice,
                         ::testing::Values(MethodCase{"Manager", 1, esManagerStart},
                                           MethodCase{"Direct", 0, esDirectStart},
                                           MethodCase{"OtherValueIsDirect", 2, esDirectStart}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- AUX modem ---------------------------------------------------------------

TEST_F(LinkTest, AuxPickerCancelledLeavesThePortOpenAndStartAsksAgain) {
  SetupForm->NonTapi = 1;
  number.clear();
  StartEngine();
  Tick();
  // The first tick opens the port and goes to 10; the picker appears only in the next one.
  ASSERT_EQ(f->EngineState, 10);
  Tick();
  EXPECT_EQ(pickers_shown, 1);
  EXPECT_EQ(f->EngineState, esIdle);
  EXPECT_TRUE(f->ApdComPort1.Open());
  EXPECT_TRUE(f->Timer1.Enabled());

  // The timer is still enabled after a cancelled picker, so setting the state is enough. The two
  // ticks are the start step and the step at 10 that asks again.
  f->EngineState = esStart;
  Tick(2);
  EXPECT_EQ(pickers_shown, 2);
  EXPECT_EQ(line->OpenCount, 1) << "the open port is used as it is";
  ExpectNoBox();
}

TEST_F(LinkTest, AuxDialerAbortedWaitsInElevenThenStartDialsAgain) {
  SetupForm->NonTapi = 1;
  UseModemSim();
  StartEngine();
  Tick();
  ASSERT_EQ(f->EngineState, 10);

  TApdDialerDialog& dialer = f->ApdDialerDialog1;
  // Runs inside the Tick below. It ticks until the modem is really dialing, so that Abort
  // interrupts a call in progress and not the commands before it.
  dialer_script = [&] {
    DialerTicksUntil([&] { return Modem().GetState() == sim::ModemFront::State::Dialing; })();
    EXPECT_TRUE(dialer.IsVisible());
    Screenshot(dialer, "dialer_dialog");
    dialer.BitBtn1.Click();  // Abort
    return mrNone;
  };
  Tick();
  EXPECT_EQ(Modem().Dialed(), std::vector<std::string>{"5551234"});
  EXPECT_EQ(f->EngineState, 11);
  EXPECT_TRUE(f->ApdComPort1.Open());
  EXPECT_FALSE(dialer.IsVisible());
  EXPECT_EQ(Modem().GetState(), sim::ModemFront::State::Command) << "the cancel ended the dial";
  EXPECT_EQ(Modem().Commands().front().line, "ATZ");

  // Start: a new number and a new dial on the port as it is.
  number = "5559876";
  // Replaces the aborting script, so the second dial runs until the dialer sets its own result.
  dialer_script = DialerTicksUntil([&] { return dialer.ModalResult() != mrNone; });
  f->EngineState = esStart;
  Tick();
  ASSERT_EQ(f->EngineState, 10);
  Tick();
  EXPECT_EQ(Modem().Dialed(), (std::vector<std::string>{"5551234", "5559876"}));
  EXPECT_EQ(f->EngineState, esConnected);
  EXPECT_EQ(ManagerForm->ListBox1.Line(0), "Modem Connected");
  EXPECT_EQ(line->OpenCount, 1);
  ExpectNoBox();
}

TEST_F(LinkTest, AuxDialerRedialsOnBusyAndGivesUpOnNoDialtone) {
  SetupForm->NonTapi = 1;
  UseModemSim();
  // Results are used up in dial order: the first attempt gets Busy and is repeated, the second
  // gets NoDialtone and ends the dialing. That gives two dialed numbers and Attempt() at 2, with
  // the engine left in 11.
  Modem().QueueDialResult(sim::DialResult::Busy);
  Modem().QueueDialResult(sim::DialResult::NoDialtone);
  TApdDialerDialog& dialer = f->ApdDialerDialog1;
  dialer_script = [&] {
    // Waits in real time without engine ticks, so the redial has to come from the dialer's own
    // timers.
    RunUntil([&] { return dialer.ModalResult() != mrNone; });
    return mrNone;
  };
  StartEngine();
  Tick(2);
  EXPECT_EQ(Modem().Dialed().size(), 2u);
  EXPECT_EQ(f->EngineState, 11);
  EXPECT_EQ(dialer.Attempt(), 2);
  ExpectNoBox();
}

TEST_F(LinkTest, AuxCloseHangsUpBeforeThePortCloses) {
  SetupForm->NonTapi = 1;
  UseModemSim();
  dialer_script = DialerTicksUntil([&] { return f->ApdDialerDialog1.ModalResult() != mrNone; });
  StartEngine();
  Tick(2);
  ASSERT_EQ(f->EngineState, esConnected);
  f->EngineState = esClose;
  Tick();
  // The hang-up begins with the modem escape in the same tick that handles esClose. The dial
  // commands already written ensure there are at least three characters to take the tail from.
  EXPECT_EQ(line->WrittenText().substr(line->WrittenText().size() - 3), "+++");
  // The four waiting states 1002 to 1005, as in a plain close.
  Tick(4);
  ASSERT_EQ(f->EngineState, esCloseEnd);
  // The close end waits for the rest of the hang-up.
  ASSERT_TRUE(RunUntil([&] {
    // The condition does the stepping: each round runs one close-end tick, and the 2 ms wait
    // between rounds lets the timers of the hang-up advance. A single tick would not be enough
    // here.
    Tick();
    return f->EngineState == esIdle;
  }));
  EXPECT_EQ(Modem().HangUps(), 1);
  EXPECT_FALSE(f->ApdComPort1.Open());
  ExpectNoBox();
}

// ---- TAPI call ---------------------------------------------------------------

TEST_F(LinkTest, TapiPickerCancelledGoesIdleWithTheTimerRunning) {
  SetupForm->ComNum = cnModem;
  number.clear();
  StartEngine();
  Tick();
  // With cnModem the first tick goes to 2 without opening a port; the picker follows in the
  // second.
  ASSERT_EQ(f->EngineState, 2);
  Tick();
  EXPECT_EQ(f->EngineState, esIdle);
  EXPECT_TRUE(f->Timer1.Enabled());
  EXPECT_FALSE(f->ApdComPort1.Open());
  EXPECT_FALSE(f->ApdTapiDevice1.CallActive());
  ExpectNoBox();
}

TEST_F(LinkTest, TapiDialThatNeverConnectsReportsTheFailedAttempt) {
  SetupForm->ComNum = cnModem;
  sim::SimConfig config;
  // Applies to every dial, unlike QueueDialResult, so all four attempts fail the same way.
  config.modem.dial_result = sim::DialResult::Busy;
  UseModemSim(config);
  StartEngine();
  Tick(2);
  EXPECT_EQ(f->EngineState, 3);
  EXPECT_EQ(line->OpenedPath, kLineDevicePath);
  EXPECT_EQ(f->ApdComPort1.TapiMode(), tmOn);
  EXPECT_TRUE(f->ApdTapiStatus1.IsVisible());
  Screenshot(f->ApdTapiStatus1, "call_progress");

  // State 3 has no engine step of its own. Only the TAPI device's events lead out of it, so this
  // has to be RunUntil and not more ticks.
  ASSERT_TRUE(RunUntil([&] { return f->EngineState == esLinkLost; }));
  EXPECT_EQ(Modem().Dialed().size(), 4u) << "MaxAttempts";
  EXPECT_EQ(f->LinkError, leDialFailed);
  EXPECT_FALSE(f->ApdTapiStatus1.IsVisible());
  // The box is raised on the way from esLinkLost to idle, and its text follows LinkError:
  // leDialFailed gives this message, while a dropped call gives "Lost Connection".
  TickUntilIdle();
  ASSERT_EQ(Application->Boxes.size(), 1u);
  EXPECT_EQ(Application->Boxes[0].Text, "Failed Modem Connection Attempt");
  EXPECT_EQ(Application->Boxes[0].Caption, "Dial Error");
  EXPECT_EQ(Application->Boxes[0].Flags, MB_OK);
  EXPECT_FALSE(f->ApdComPort1.Open());
}

TEST_F(LinkTest, TapiLineDeviceNotConfiguredIsAClearError) {
  SetupForm->ComNum = cnModem;
  // This name has no entry in the store, where SetUp wrote only kLineDevice, and unlike the device
  // in TapiDialsOnAMachineDeviceThatNoEntryNames it is not a device path either.
  f->ApdTapiDevice1.SelectedDevice = "Attic modem";
  StartEngine();
  Tick(2);
  ASSERT_EQ(Application->Boxes.size(), 1u);
  EXPECT_NE(Application->Boxes[0].Text.find("\"Attic modem\" is not configured"), std::string::npos)
      << Application->Boxes[0].Text;
  EXPECT_EQ(Application->Boxes[0].Caption, Application->Title());
  EXPECT_FALSE(f->ApdComPort1.Open());
  // The failed lookup must leave no override behind, or a later COM link could open the wrong
  // device.
  EXPECT_EQ(f->ApdComPort1.DeviceOverride(), "");
  EXPECT_FALSE(f->ApdTapiStatus1.IsVisible());
}

// A number that carries anything but dialling characters, or no digit, is never
// given to the modem: the picker refuses it (the engine goes idle as after a cancel),
// and the dial components refuse it too when handed one directly. Nothing reaches
// the line.
TEST_F(LinkTest, ANumberThatIsNotDialableNeverReachesTheLine) {
  // The first sample holds characters that are not for dialling; the second has only punctuation
  // and no digit, so it covers the other half of the rule.
  for (const std::string bad : {"1~~~^MAT&F&W^M", "--()--"}) {
    for (const bool tapi : {false, true}) {
      SCOPED_TRACE(bad + (tapi ? " TAPI" : " AUX modem"));
      SetupForm->ComNum = tapi ? cnModem : 3;
      SetupForm->NonTapi = tapi ? 0 : 1;
      // A refused number on the AUX path can leave the port open, as a cancelled picker does, so
      // each round starts from a closed one.
      f->ApdComPort1.SetOpen(false);
      Application->Boxes.clear();
      number = bad;
      StartEngine();
      Tick(2);
      EXPECT_EQ(f->EngineState, esIdle);
      ASSERT_EQ(Application->Boxes.size(), 1u);
      EXPECT_EQ(Application->Boxes[0].Text,
                "The number \"" + bad + "\" cannot be dialled. " + DialableNumberRule());
      EXPECT_EQ(line->WrittenText(), "");
    }

    // Handed over by code: refused before anything is sent or the call is touched.
    f->ApdComPort1.SetOpen(true);
    // The port is open for the dialer, so bytes could get out; the empty WrittenText at the end
    // shows that the refusal came first.
    f->ApdDialerDialog1.PhoneNumber = bad;
    EXPECT_THROW(f->ApdDialerDialog1.Execute(), Exception);
    f->ApdComPort1.SetOpen(false);
    EXPECT_THROW(f->ApdTapiDevice1.Dial(bad), Exception);
    EXPECT_FALSE(f->ApdTapiDevice1.CallActive());
    // The third way in: the modem dialer used directly, without a window.
    TModemDialer dialer(f->ApdModem1);
    EXPECT_THROW(dialer.Start(bad), Exception);
    EXPECT_EQ(line->WrittenText(), "");
  }
}

// A machine device chosen in Setup without a store entry is dialled on as it is named.
TEST_F(LinkTest, TapiDialsOnAMachineDeviceThatNoEntryNames) {
  SetupForm->ComNum = cnModem;
  f->ApdTapiDevice1.SelectedDevice = "/dev/serial/by-id/usb-Maker_Adapter-if00-port0";
  UseModemSim();
  StartEngine();
  Tick(2);
  EXPECT_EQ(f->EngineState, 3);
  EXPECT_EQ(line->OpenedPath, "/dev/serial/by-id/usb-Maker_Adapter-if00-port0");
  ASSERT_TRUE(RunUntil([&] { return f->EngineState == esConnected; }));
  ExpectNoBox();
}

// ---- The dial steps' windows under the real timer ----------------------------

// The picker and the dialer as real modal windows (no script answers them): the real
// timer's ticks run inside their loops, the far end keeping pace with each tick.
class DialWindows : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    // Without a script the modal windows run their own event loops, which is what lets Timer1 fire
    // underneath them.
    Application->ModalScript = nullptr;
    tick_ = f->Timer1.OnTimer;
    f->Timer1.OnTimer = [this] {
      const std::string window = ModalWindowName();
      // Recorded before the step runs, so the list holds the state each tick found and not the one
      // it left.
      if (!window.empty()) under_[window].push_back(f->EngineState);
      tick_();
      if (sim_) sim_->Advance(100);
    };
  }
  void TearDown() override {
    // The timer stops and the original handler returns before the base class destroys the
    // simulator, because the wrapper captures this and uses sim_.
    f->Timer1.SetEnabled(false);
    f->Timer1.OnTimer = tick_;
    LinkTest::TearDown();
  }
  // Spins the event loop with Timer1 live, unlike RunUntil, for up to 15 seconds.
  static bool Wait(const std::function<bool()>& done) { return QTest::qWaitFor(done, 15000); }

  TNotifyEvent tick_;
  std::map<std::string, std::vector<int32_t>> under_;  // states met by ticks, by window
};

TEST_F(DialWindows, TicksRunUnderTheTapiPickerAndItsCancelLeavesTheEngineIdle) {
  SetupForm->ComNum = cnModem;
  int polls = 0;
  OperatorHand hand([&] {
    if (ModalWindowName() != "PhoneNumberSelector") return false;
    // Cancels after five ticks have been seen under the picker. The cap of 1000 polls closes the
    // window even if no tick ever comes, so the test then fails on the count below and does not
    // hang.
    if (under_["PhoneNumberSelector"].size() < 5 && ++polls < 1000) return false;
    ClickInModal("CancelButton1");
    return true;
  });
  StartEngine();
  ASSERT_TRUE(Wait([&] { return hand.Done() && f->EngineState == esIdle; }));
  const std::vector<int32_t>& states = under_["PhoneNumberSelector"];
  EXPECT_GE(states.size(), 5u);
  // The engine has moved on to 3 before the picker opens. Were it still in 2, each tick underneath
  // would open another picker. std::ssize is signed, to match the result of std::count.
  EXPECT_EQ(std::count(states.begin(), states.end(), 3), std::ssize(states))
      << "the ticks under the picker find the waiting state, which has no step";
  EXPECT_TRUE(f->Timer1.Enabled());
  EXPECT_FALSE(f->ApdTapiDevice1.CallActive());
  ExpectNoBox();
}

TEST_F(DialWindows, TicksRunUnderTheAuxDialerAndTheConnectionGoesOn) {
  SetupForm->NonTapi = 1;
  UseModemSim();
  // Without ticks under the dialer the far end never answers: one short try, not ten.
  TApdDialerDialog& dialer = f->ApdDialerDialog1;
  const int tries = dialer.MaxDialAttempts, wait = dialer.DialWait;
  dialer.MaxDialAttempts = 1;
  dialer.DialWait = 3;
  OperatorHand picker([&] {
    if (ModalWindowName() != "PhoneNumberSelector") return false;
    TypeInModal("NumberEdit", "5551234");
    ClickInModal("OkButton");
    return true;
  });
  StartEngine();
  // The real timer keeps stepping between two checks, so esConnected could be passed unseen. Any
  // state numbered above esManagerStart counts as connected.
  const bool connected = Wait([&] { return f->EngineState > esManagerStart; });
  // The dialer is shared with later tests, so its settings go back before the ASSERT, which may
  // leave the test here.
  dialer.MaxDialAttempts = tries;
  dialer.DialWait = wait;
  ASSERT_TRUE(connected);
  EXPECT_EQ(Modem().Dialed(), std::vector<std::string>{"5551234"});
  for (int32_t state : under_["PhoneNumberSelector"]) EXPECT_EQ(state, 11);
  const std::vector<int32_t>& states = under_["ApdDialerDialog1"];
  ASSERT_FALSE(states.empty()) << "no tick ran while the dialer was open";
  // Only the first state is fixed: once the modem connects, the state moves on, and later ticks
  // may find it while the dialer is still open.
  EXPECT_EQ(states.front(), 11);
  EXPECT_FALSE(dialer.IsVisible());
  EXPECT_EQ(ManagerForm->ListBox1.Line(0), "Modem Connected");
  ExpectNoBox();
}

class TapiConnected : public LinkTest {
 protected:
  // Brings a TAPI call up to esConnected. Two ticks reach state 3, then the component's own events
  // complete the call.
  void Connect() {
    SetupForm->ComNum = cnModem;
    UseModemSim();
    StartEngine();
    Tick(2);
    ASSERT_EQ(f->EngineState, 3);
    ASSERT_TRUE(RunUntil([&] { return f->EngineState == esConnected; }));
    EXPECT_EQ(ManagerForm->ListBox1.Line(0), "Modem Connected");
    EXPECT_TRUE(f->ApdComPort1.Open());
    EXPECT_EQ(f->ApdComPort1.DevicePath(), kLineDevicePath);
    EXPECT_FALSE(f->ApdTapiStatus1.IsVisible());
  }
};

TEST_F(TapiConnected, FarEndHangsUpLostConnection) {
  Connect();
  Tick();
  ASSERT_EQ(f->EngineState, esManagerStart);
  // Both sides of the loss are set: the port no longer shows a carrier, which the device polls for
  // every 10 ms, and the simulated modem drops its call.
  line->carrier = false;
  Modem().RemoteHangUp();
  ASSERT_TRUE(RunUntil([&] { return f->EngineState == esLinkLost; }));
  EXPECT_FALSE(f->ApdComPort1.Open());
  TickUntilIdle();
  ASSERT_EQ(Application->Boxes.size(), 1u);
  EXPECT_EQ(Application->Boxes[0].Text, "Lost Connection");
  EXPECT_EQ(Application->Boxes[0].Caption, "Comms Error");
}

TEST_F(TapiConnected, OperatorCloseCancelsTheCallThenAComLinkIsAPlainPort) {
  Connect();
  f->EngineState = esClose;
  Tick();
  // The first close tick cancels the call. The port-closed event this causes must not turn an
  // orderly close into esLinkLost, so the state has to be 1002.
  EXPECT_FALSE(f->ApdTapiDevice1.CallActive());
  EXPECT_EQ(f->EngineState, 1002) << "the port-closed event is ignored while closing";
  TickUntilIdle();
  ExpectNoBox();

  // The same port component served the TAPI call, so this checks that neither TAPI mode nor the
  // line device's path carries over to a COM link.
  SetupForm->ComNum = 3;
  StartEngine();
  Tick();
  EXPECT_EQ(f->EngineState, esConnected);
  EXPECT_EQ(f->ApdComPort1.TapiMode(), tmOff);
  EXPECT_EQ(line->OpenedPath, ComPortDevicePath(3));
}

// ---- event guards ------------------------------------------------------------

struct EventCase {
  const char* name;
  void (TTimerForm::*handler)();
  int32_t state;
  int32_t next_state;
  int32_t next_error;
};

class LinkEvent : public LinkTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(LinkEvent, ActsOnlyWhereItMay) {
  const EventCase& c = GetParam();
  f->EngineState = c.state;
  // Starting from leNone, a case that expects leNone proves the handler did not write an error. No
  // tick runs, so any change is the handler's own.
  f->LinkError = leNone;
  (f->*c.handler)();
  EXPECT_EQ(f->EngineState, c.next_state);
  EXPECT_EQ(f->LinkError, c.next_error);
}

// A failure or port-close event counts only while a link is being made or used: from 3 or a
// polling state it leads to esLinkLost, but idle, 1003 and esCloseEnd stay as they are. Only the
// failure event sets leDialFailed; a port close leaves leNone. The modem's connected event is
// accepted even in 1004.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkEvent,
    ::testing::Values(
        EventCase{"FailWhileDialing", &TTimerForm::ApdTapiDevice1TapiFail, 3, esLinkLost,
                  leDialFailed},
        EventCase{"FailWhilePolling", &TTimerForm::ApdTapiDevice1TapiFail, esManagerPoll,
                  esLinkLost, leDialFailed},
        EventCase{"FailWhenIdle", &TTimerForm::ApdTapiDevice1TapiFail, esIdle, esIdle, leNone},
        EventCase{"FailWhileClosing", &TTimerForm::ApdTapiDevice1TapiFail, 1003, 1003, leNone},
        EventCase{"FailAtCloseEnd", &TTimerForm::ApdTapiDevice1TapiFail, esCloseEnd, esCloseEnd,
                  leNone},
        EventCase{"PortCloseWhilePolling", &TTimerForm::ApdTapiDevice1TapiPortClose, esDirectPoll,
                  esLinkLost, leNone},
        EventCase{"PortCloseWhenLost", &TTimerForm::ApdTapiDevice1TapiPortClose, esLinkLost,
                  esLinkLost, leNone},
        EventCase{"PortCloseWhenIdle", &TTimerForm::ApdTapiDevice1TapiPortClose, esIdle, esIdle,
                  leNone},
        EventCase{"ConnectAddsOne", &TTimerForm::ApdTapiDevice1TapiConnect, 3, esConnected, leNone},
        EventCase{"ModemConnectedFromAnyState", &TTimerForm::ApdModem1ModemIsConnected, 1004,
                  esConnected, leNone}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
