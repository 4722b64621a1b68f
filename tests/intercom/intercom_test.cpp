// Intercom announcements against the simulated Manager, with real WAV files in the
// working folder: the version gate, which rooms and which file, the pause before
// the message, the off command after the player's notification, a missing file,
// and unanswered commands.
#include <sys/stat.h>

#include <QTest>
#include <filesystem>

#include "manager_mode/manager_env.h"
#include "media_player/wav_file.h"
#include "platform/os/paths.h"
#include "platform/os/registry.h"
#include "startup/main_form.h"
#include "support/operator_hand.h"
#include "support/pty_far_end.h"

namespace {

// Where a room's session stands when the engine first reads it.
enum class Phase { Ready, Delay, On, Fan, Dirty };

struct RoomAt {
  int room;
  Phase phase;
  uint8_t type = btIntercom;
};

class IntercomTest : public ManagerModeTest {
 protected:
  void SetUp() override {
    ManagerModeTest::SetUp();
    ASSERT_TRUE(TimerForm->MediaPlayer1.OnNotify)
        << "MediaPlayer1.OnNotify is not bound to MediaPlayer1Notify";
    folder_ = NativePath(kWorkFolder);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::snprintf(SetupForm->Path, sizeof SetupForm->Path, "%s", kWorkFolder);
    SetupForm->Before = SetupForm->After = imOff;
    config_.ClearBeds();
  }

  void TearDown() override {
    TimerForm->MediaPlayer1.Close();
    ManagerModeTest::TearDown();
  }

  void Sound(const std::string& name) { WriteWav(folder_ + "/" + name, 20); }

  // The simulator with these rooms' beds (and config_), their sessions, the options
  // and the sound files, then a session start up to its first idle poll.
  void Start(const std::vector<RoomAt>& rooms, uint8_t before, uint8_t after,
             const std::vector<std::string>& sounds) {
    for (const RoomAt& r : rooms) config_.SetBeds(r.room, r.room, sim::TimerSpec{true, r.type});
    Connect(config_);
    for (const RoomAt& r : rooms) Put(r.room, r.phase);
    SetupForm->Before = before;
    SetupForm->After = after;
    for (const std::string& name : sounds) Sound(name);
    StartSession();
  }
  // The usual announcement: room 3 in its delay, one message for all rooms.
  void StartRoom3() { Start({{3, Phase::Delay}}, imAllRooms, imOff, {"BeforeALL.wav"}); }

  void Put(int room, Phase phase) {
    sim::Simulator& s = sim_->Sim();
    sim::SessionTiming timing{3600, 3600, 10};
    if (phase == Phase::Dirty) timing.fan_seconds = 0;
    const sim::Nanos minute = 60 * sim::kNsPerSecond;
    // A one-minute session started earlier has reached its fan or dirty time now.
    if (phase == Phase::Delay) s.Timer(room).Start(s.Now(), 20, smLampsOn, 10, 0, timing);
    if (phase == Phase::On) s.Timer(room).Start(s.Now(), 20, smLampsOn, 0, 0, timing);
    if (phase == Phase::Fan || phase == Phase::Dirty)
      s.Timer(room).Start(s.Now() - minute - sim::kNsPerSecond, 1, smLampsOn, 0, 0, timing);
  }

  static bool Playing() { return TimerForm->MediaPlayer1.Mode() == mpPlaying; }
  // Runs until a message plays; its file, or "" when none did within the bound.
  std::string NextMessage(int max_ticks = 300) {
    if (!RunUntil(Playing, max_ticks)) return "";
    return TimerForm->MediaPlayer1.FileName;
  }
  // The end of the message as the player reports it (a stop raises the notification).
  static void EndMessage() { TimerForm->MediaPlayer1.Close(); }
  // Ends the message, runs through the off command and then one intercom step.
  void EndAndRunTheNextIntercomStep() {
    EndMessage();
    ASSERT_TRUE(RunUntil([] { return TimerForm->EngineState == 405; }));
    ASSERT_TRUE(RunUntil([] { return TimerForm->EngineState == 400; }));
    Tick();
  }

  // What the Manager heard of the intercom: "3 on", "3 off", ...
  std::vector<std::string> Heard() const {
    std::vector<std::string> heard;
    for (const auto& e : sim_->Sim().Manager().IntercomEvents())
      heard.push_back(Format("%d %s", e.room, e.op2 ? "on" : "off"));
    return heard;
  }
  int StatusReads() const {
    int n = 0;
    for (const auto& w : wire_) n += w == "read B184";
    return n;
  }

  // What the ticks under the intercom's box did, and whether it closed in time.
  struct UnderTheBox {
    bool closed = false;
    std::vector<int32_t> states;  // the state of each tick under the box
    std::vector<std::string> heard;
    bool options_off = false;
  };
  // From here the real timer ticks (the far end keeping pace) and the box is real, its
  // own nested loop; the operator closes it after three ticks under it.
  UnderTheBox RunUntilTheBoxIsClosed() {
    TTimerForm& f = *TimerForm;
    Application->BoxScript = nullptr;
    const TNotifyEvent tick = f.Timer1.OnTimer;
    UnderTheBox under;
    f.Timer1.OnTimer = [&] {
      if (!OpenBoxText().empty()) under.states.push_back(f.EngineState);
      tick();
      sim_->Advance(100);
    };
    int polls = 0;
    OperatorHand hand([&] {
      if (OpenBoxText().empty()) return false;
      under.options_off = SetupForm->Before == imOff && SetupForm->After == imOff;
      if (under.states.size() < 3 && ++polls < 2000) return false;  // ~10 s at most
      under.heard = Heard();
      PressBoxOk();
      return true;
    });
    f.Timer1.SetEnabled(true);
    under.closed = QTest::qWaitFor([&] { return hand.Done() && OpenBoxText().empty(); }, 15000);
    f.Timer1.SetEnabled(false);
    f.Timer1.OnTimer = tick;
    Application->BoxScript = [](const TBoxRecord&) { return IDOK; };
    return under;
  }

  std::string folder_;
  sim::SimConfig config_;
};

// ---------------------------------------------------------------------------

struct GateCase {
  const char* name;
  uint16_t firmware, application;
  bool announced;
};
void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

class Gate : public IntercomTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(Gate, OnlyManagersBelow900WithApplication220OrLaterAnnounce) {
  const GateCase& c = GetParam();
  config_.manager.firmware = c.firmware;
  config_.manager.application = c.application;
  StartRoom3();

  EXPECT_EQ(NextMessage(60) == "C:\\Q-Tor\\BeforeALL.wav", c.announced);
  EXPECT_EQ(Heard(), c.announced ? std::vector<std::string>{"3 on"} : std::vector<std::string>{});
  // Gated or not, the poll cycle goes on.
  EXPECT_TRUE(RunUntil([&] { return StatusReads() >= 4; }, 60));
}

INSTANTIATE_TEST_SUITE_P(Versions, Gate,
                         ::testing::Values(GateCase{"Firmware900", 900, 220, false},
                                           GateCase{"Application219", 850, 219, false},
                                           GateCase{"Firmware899Application220", 899, 220, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

// One announcement from the scan to the off command, tick by tick.
TEST_F(IntercomTest, AnAnnouncementSwitchesTheChannelOnPlaysAndSwitchesItOffAfterTheEnd) {
  TTimerForm& f = *TimerForm;
  StartRoom3();

  Tick();  // the idle poll
  ASSERT_EQ(f.EngineState, 400);
  Tick();
  EXPECT_EQ(f.EngineState, 401);
  EXPECT_EQ(f.IntercomRoom, 3);
  Tick();
  EXPECT_EQ(f.EngineState, 402);
  EXPECT_EQ(f.IntercomBusy, 1);
  EXPECT_EQ(StatusForm->Label3.Caption(), "Sending Intercom On Command");
  EXPECT_EQ(wire_.back(), "cmd 43 3 2 128 0 0");
  f.RetryCount = 3;
  Tick();  // the answer
  EXPECT_EQ(f.EngineState, 403);
  EXPECT_EQ(StatusForm->Label3.Caption(), "Waiting for Response");
  EXPECT_EQ(f.RetryCount, 0);
  EXPECT_TRUE(sim_->Sim().Manager().IntercomOn(3));

  // Four ticks of pause, the message on the fifth.
  for (int pause = 1; pause <= 4; ++pause) {
    Tick();
    EXPECT_EQ(f.EngineState, 403) << pause;
    EXPECT_FALSE(Playing()) << pause;
  }
  Tick();
  EXPECT_TRUE(Playing());
  EXPECT_EQ(f.MediaPlayer1.FileName, "C:\\Q-Tor\\BeforeALL.wav");
  EXPECT_EQ(f.EngineState, 110);
  EXPECT_EQ(f.IntercomBusy, 6);

  // While it plays, the intercom steps pass without a command.
  ASSERT_TRUE(RunUntil([&] { return StatusReads() >= 4; }));
  EXPECT_EQ(Heard(), std::vector<std::string>{"3 on"});
  EXPECT_EQ(f.IntercomBusy, 6);

  // The notification only marks the end; the next intercom step acts on it.
  RunUntil([&] { return f.EngineState == 111; });
  EndMessage();
  EXPECT_EQ(f.PlaybackDone, 1);
  EXPECT_EQ(f.EngineState, 111);
  ASSERT_TRUE(RunUntil([&] { return f.EngineState == 400; }));
  Tick();
  EXPECT_EQ(f.EngineState, 404);
  Tick();
  EXPECT_EQ(f.EngineState, 405);
  EXPECT_EQ(StatusForm->Label3.Caption(), "Sending Off Command");
  EXPECT_EQ(wire_.back(), "cmd 43 3 0 128 0 0");
  EXPECT_EQ(f.PlaybackDone, 0);
  EXPECT_EQ(f.IntercomBusy, 0);
  f.RetryCount = 2;
  Tick();
  EXPECT_EQ(f.EngineState, 110);
  EXPECT_EQ(f.RetryCount, 0);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"3 on", "3 off"}));
  EXPECT_FALSE(sim_->Sim().Manager().IntercomOn(3));
}

// ---------------------------------------------------------------------------

struct ModeCase {
  const char* name;
  uint8_t type;
  Phase phase;
  uint8_t before, after;
  const char* message;  // nullptr: the room is not announced
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class Modes : public IntercomTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(Modes, TheRoomsStatusAndTheOptionsChooseTheMessage) {
  const ModeCase& c = GetParam();
  Start({{12, c.phase, c.type}}, c.before, c.after,
        {"BeforeALL.wav", "AfterALL.wav", "Before12.wav", "After12.wav"});

  const std::string played = NextMessage(80);
  if (c.message) {
    EXPECT_EQ(played, std::string(kWorkFolder) + "\\" + c.message);
    EXPECT_EQ(Heard(), std::vector<std::string>{"12 on"});
  } else {
    EXPECT_EQ(played, "");
    EXPECT_EQ(Heard(), std::vector<std::string>{});
    EXPECT_EQ(TimerForm->IntercomRoom, 0);
  }
}

using P = Phase;
INSTANTIATE_TEST_SUITE_P(
    Options, Modes,
    ::testing::Values(ModeCase{"DelaySameFile", 18, P::Delay, 1, 0, "BeforeALL.wav"},
                      ModeCase{"DelayPerRoom", 18, P::Delay, 2, 0, "Before12.wav"},
                      ModeCase{"DelayAnyOtherValueIsSameFile", 18, P::Delay, 7, 0, "BeforeALL.wav"},
                      ModeCase{"DelayOff", 18, P::Delay, 0, 2, nullptr},
                      ModeCase{"FanSameFile", 18, P::Fan, 0, 1, "AfterALL.wav"},
                      ModeCase{"FanPerRoom", 18, P::Fan, 0, 2, "After12.wav"},
                      ModeCase{"DirtyPerRoom", 18, P::Dirty, 2, 2, "After12.wav"},
                      ModeCase{"DirtyOff", 18, P::Dirty, 2, 0, nullptr},
                      ModeCase{"SessionOnIsNot", 18, P::On, 2, 2, nullptr},
                      ModeCase{"OtherTypeIsNot", 10, P::Delay, 2, 2, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

// Room 3 in its delay, room 10 in cool-down: each in turn, one at a time, then a
// step that finds nothing, then room 3 again.
TEST_F(IntercomTest, TheScanTakesTheRoomsInOrderAndStartsAgainAfterAnEmptyStep) {
  TTimerForm& f = *TimerForm;
  Start({{3, Phase::Delay}, {5, Phase::Delay, 10}, {10, Phase::Fan}}, imAllRooms, imPerRoom,
        {"BeforeALL.wav", "After10.wav"});

  EXPECT_EQ(NextMessage(), "C:\\Q-Tor\\BeforeALL.wav");
  EndMessage();
  EXPECT_EQ(NextMessage(), "C:\\Q-Tor\\After10.wav");
  EXPECT_EQ(Heard(), (std::vector<std::string>{"3 on", "3 off", "10 on"}));
  EndAndRunTheNextIntercomStep();
  EXPECT_EQ(f.EngineState, 110);
  EXPECT_EQ(f.IntercomRoom, 0);

  EXPECT_EQ(NextMessage(), "C:\\Q-Tor\\BeforeALL.wav");
  EXPECT_EQ(Heard(), (std::vector<std::string>{"3 on", "3 off", "10 on", "10 off", "3 on"}));
}

TEST_F(IntercomTest, AfterRoom64TheNextStepFindsNothingAndStartsFromTheTop) {
  TTimerForm& f = *TimerForm;
  Start({{64, Phase::Dirty}}, imOff, imPerRoom, {"After64.wav"});

  EXPECT_EQ(NextMessage(), "C:\\Q-Tor\\After64.wav");
  EndAndRunTheNextIntercomStep();
  EXPECT_EQ(f.IntercomRoom, 0);
  EXPECT_EQ(f.EngineState, 110);
  EXPECT_EQ(NextMessage(), "C:\\Q-Tor\\After64.wav");
}

// ---------------------------------------------------------------------------

TEST_F(IntercomTest, AMissingFileDisablesTheIntercomForTheRunWithOneBox) {
  {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    reg.OpenKey(kConfigKey, true);
    reg.WriteInteger("Before", imPerRoom);
    reg.CloseKey();
  }
  Start({{7, Phase::Delay}, {9, Phase::Fan}}, imPerRoom, imAllRooms, {"AfterALL.wav"});

  // The ticks under the box carry on from the off command, which reaches the Manager
  // while the box is still up.
  const UnderTheBox under = RunUntilTheBoxIsClosed();
  ASSERT_TRUE(under.closed);
  EXPECT_TRUE(under.options_off);
  ASSERT_GE(under.states.size(), 3u);
  EXPECT_EQ(std::vector<int32_t>(under.states.begin(), under.states.begin() + 3),
            (std::vector<int32_t>{404, 405, 110}));
  EXPECT_EQ(under.heard, (std::vector<std::string>{"7 on", "7 off"}));
  ASSERT_EQ(Application->Boxes.size(), 1u);
  const TBoxRecord& box = Application->Boxes[0];
  EXPECT_EQ(box.Text, "Sound File C:\\Q-Tor\\Before7.wav does NOT Exist!  Intercom Disabled");
  EXPECT_EQ(box.Caption, Application->Title());
  EXPECT_EQ(box.Flags, MB_OK);
  EXPECT_FALSE(Playing());

  // Room 9 would be next: nothing more is announced, and no box comes again.
  ASSERT_TRUE(RunUntil([&] { return StatusReads() >= 6; }));
  EXPECT_EQ(Heard(), (std::vector<std::string>{"7 on", "7 off"}));
  EXPECT_EQ(Application->Boxes.size(), 1u);
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  reg.OpenKeyReadOnly(kConfigKey);
  EXPECT_EQ(reg.ReadInteger("Before"), imPerRoom);  // the stored setting is kept

  // Loaded again (Start or Setup), the options announce again, from the top.
  SetupForm->Before = imPerRoom;
  SetupForm->After = imAllRooms;
  Sound("Before7.wav");
  EXPECT_EQ(NextMessage(), "C:\\Q-Tor\\Before7.wav");
}

// A message that cannot be played takes the missing file's path, whichever layer
// finds the fault: the existence test, the player's opening, its header check, or the
// sound system as it loads the file.
enum class Broken { Missing, NotAFile, BadHeader, Text, FloatSamples };

struct UnplayableCase {
  const char* name;
  Broken file;
  const char* fault;  // the box's words for it
};
void PrintTo(const UnplayableCase& c, std::ostream* os) { *os << c.name; }

class Unplayable : public IntercomTest, public ::testing::WithParamInterface<UnplayableCase> {
 protected:
  void TearDown() override {
    ClearLinkSettings();
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    reg.OpenKey(kConfigKey, true);
    for (const char* name : {"Delete", "Before", "After"}) reg.DeleteValue(name);
    IntercomTest::TearDown();
  }

  static void Make(Broken kind, const std::string& path) {
    WavHeader header;
    switch (kind) {
      case Broken::Missing:
        break;
      case Broken::NotAFile:
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        break;
      case Broken::BadHeader:
        header.byte_rate = 8;
        WriteWav(path, 20, header);
        break;
      case Broken::Text:
        WriteNotASound(path);
        break;
      case Broken::FloatSamples:
        header.format = 3;
        WriteWav(path, 20, header);
        break;
    }
  }

  // The settings as Start loads them: COM1 to a Manager, the given intercom options.
  static void StoreSettings(uint8_t before, uint8_t after) {
    StoreLinkSettings(1, amManager);
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    reg.OpenKey(kConfigKey, true);
    reg.WriteInteger("Delete", 0);
    reg.WriteInteger("Before", before);
    reg.WriteInteger("After", after);
  }
};

TEST_P(Unplayable, DisablesTheIntercomUntilTheNextStartWithOneBox) {
  const UnplayableCase& c = GetParam();
  TTimerForm& f = *TimerForm;
  const std::string message = folder_ + "/BeforeALL.wav";
  Make(c.file, message);
  // Room 9's message is good: only the intercom's being off keeps it silent.
  Start({{3, Phase::Delay}, {9, Phase::Fan}}, imAllRooms, imAllRooms, {"AfterALL.wav"});

  const UnderTheBox under = RunUntilTheBoxIsClosed();
  ASSERT_TRUE(under.closed);
  EXPECT_TRUE(under.options_off);
  EXPECT_EQ(under.heard, (std::vector<std::string>{"3 on", "3 off"}));
  ASSERT_EQ(Application->Boxes.size(), 1u);
  EXPECT_EQ(Application->Boxes[0].Text,
            Format("Sound File C:\\Q-Tor\\BeforeALL.wav %s!  Intercom Disabled", c.fault));
  EXPECT_EQ(Application->Boxes[0].Caption, Application->Title());
  EXPECT_FALSE(Playing());
  EXPECT_TRUE(Log().empty());

  const int reads = StatusReads();
  ASSERT_TRUE(RunUntil([&] { return StatusReads() >= reads + 3; }));
  Application->ProcessMessages();
  EXPECT_EQ(Heard(), (std::vector<std::string>{"3 on", "3 off"}));
  EXPECT_EQ(Application->Boxes.size(), 1u);

  // A good message put in place, then the next Start: announced again, and played.
  std::filesystem::remove(message);
  WriteWav(message, 20);
  StoreSettings(imAllRooms, imAllRooms);
  Form1->BitBtn1.Click();
  f.Timer1.SetEnabled(false);  // ticked by hand from here
  EXPECT_EQ(NextMessage(), "C:\\Q-Tor\\BeforeALL.wav");
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.PlaybackDone != 0; }, TMediaPlayer::kLoadLimit));
  EXPECT_EQ(f.MediaPlayer1.NotifyValue(), nvSuccessful);
  ASSERT_TRUE(RunUntil([&] { return f.EngineState == 405; }));
  Tick();
  EXPECT_EQ(Heard(), (std::vector<std::string>{"3 on", "3 off", "3 on", "3 off"}));
  EXPECT_EQ(Application->Boxes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Unplayable,
    ::testing::Values(UnplayableCase{"Missing", Broken::Missing, "does NOT Exist"},
                      UnplayableCase{"NotAFile", Broken::NotAFile, "can NOT be Played"},
                      UnplayableCase{"RiffWithABadHeader", Broken::BadHeader, "can NOT be Played"},
                      UnplayableCase{"TextFile", Broken::Text, "can NOT be Played"},
                      UnplayableCase{"FloatWav", Broken::FloatSamples, "can NOT be Played"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

struct LostAnswerCase {
  const char* name;
  int32_t send_state;  // the state whose command goes unanswered once
  const char* command;
};
void PrintTo(const LostAnswerCase& c, std::ostream* os) { *os << c.name; }

class LostAnswer : public IntercomTest, public ::testing::WithParamInterface<LostAnswerCase> {};

TEST_P(LostAnswer, IsATimeoutAndTheCommandGoesAgain) {
  const LostAnswerCase& c = GetParam();
  TTimerForm& f = *TimerForm;
  StartRoom3();
  if (c.send_state == 404) {
    ASSERT_NE(NextMessage(), "");
    EndMessage();
  }
  ASSERT_TRUE(RunUntil([&] { return f.EngineState == c.send_state; }));
  sim_->Sim().Faults().silence.count = 1;
  const int32_t wait_state = c.send_state + 1;
  Tick();
  for (int i = 0; i < 101; ++i) {
    Tick();
    ASSERT_EQ(f.EngineState, wait_state) << i;
  }
  Tick();  // the 102nd
  EXPECT_EQ(f.EngineState, c.send_state);
  EXPECT_EQ(Log().front(), Format("Comms Retry %10s %3d", "timeout", wait_state));
  EXPECT_EQ(f.RetryCount, 1);
  Tick();
  EXPECT_EQ(wire_.back(), c.command);
  Tick();
  EXPECT_EQ(f.EngineState, c.send_state == 401 ? 403 : 110);
  EXPECT_EQ(f.RetryCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Commands, LostAnswer,
                         ::testing::Values(LostAnswerCase{"On", 401, "cmd 43 3 2 128 0 0"},
                                           LostAnswerCase{"Off", 404, "cmd 43 3 0 128 0 0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

// The announcement fields outlive a connection: what the last one left is finished
// at the first intercom step of the next, before any new scan.
TEST_F(IntercomTest, AMessagePlayingWhenTheLinkEndedIsSwitchedOffByTheNextConnection) {
  TTimerForm& f = *TimerForm;
  Start({{3, Phase::Delay}, {5, Phase::Ready}}, imAllRooms, imOff, {"BeforeALL.wav"});
  ASSERT_NE(NextMessage(), "");
  EndMessage();  // the end comes while the next connection starts
  Put(5, Phase::Delay);

  f.EngineState = esManagerStart;
  StartSession();
  Tick(3);  // the idle poll, the intercom step, the off command
  EXPECT_EQ(wire_.back(), "cmd 43 3 0 128 0 0");
  ASSERT_TRUE(RunUntil([&] { return f.EngineState == 110; }));
  EXPECT_EQ(NextMessage(), "C:\\Q-Tor\\BeforeALL.wav");
  EXPECT_EQ(Heard(), (std::vector<std::string>{"3 on", "3 off", "5 on"}));
}

// Cut off before its message played, an announcement has no notification to come:
// the next connection switches its channel off and the scan goes on.
TEST_F(IntercomTest, AnAnnouncementCutOffBeforeItsMessageIsSwitchedOffByTheNextConnection) {
  TTimerForm& f = *TimerForm;
  StartRoom3();
  ASSERT_TRUE(RunUntil([&] { return f.EngineState == 403; }));
  Tick(2);  // into the pause

  f.EngineState = esManagerStart;
  StartSession();
  Tick(3);  // the idle poll, the intercom step, the off command
  EXPECT_EQ(wire_.back(), "cmd 43 3 0 128 0 0");
  EXPECT_EQ(f.IntercomBusy, 0);
  EXPECT_FALSE(Playing());
  EXPECT_EQ(NextMessage(), "C:\\Q-Tor\\BeforeALL.wav");
}

}  // namespace
