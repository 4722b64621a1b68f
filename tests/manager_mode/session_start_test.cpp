// The Manager session start: the table reads against the simulator, the presence
// rule, the facial gate, the no-program stop and the version failure loop.
#include <QApplication>
#include <QTest>

#include "manager_env.h"

namespace {

using SessionStart = ManagerModeTest;

// The predicate appends the caption only when it differs from the last one kept, so the list holds
// changes of text and not one entry per tick. The seven reads on the wire pair in order with the
// seven "Requesting" and "Waiting" captions, from Mgr Info at B78F to Time at B58D.
TEST_F(SessionStart, ReadsEveryTableAndTheGridShowsPresentAndAbsentRooms) {
  Connect();  // rooms 1-8 present, room 2 with a facial unit, firmware 8.50
  std::vector<std::string> actions;
  TimerForm->EngineState = esManagerStart;
  ASSERT_TRUE(RunUntil([&] {
    const std::string a = StatusForm->Label3.Caption();
    if (!a.empty() && (actions.empty() || actions.back() != a)) actions.push_back(a);
    return TimerForm->EngineState == esManagerPoll;
  }));

  EXPECT_EQ(wire_, (std::vector<std::string>{"read B78F", "read B001", "read B103", "read B082",
                                             "read B954", "read B184", "read B58D"}));
  EXPECT_EQ(actions, (std::vector<std::string>{
                         "Requesting Mgr Info", "Waiting for Mgr Info", "Requesting Type",
                         "Waiting for Type", "Requesting Max Time", "Waiting for Max Time",
                         "Requesting Version", "Waiting for Version", "Requesting Facial",
                         "Waiting for Facial", "Requesting Status", "Waiting for Status",
                         "Requesting Time", "Waiting for Time"}));
  // Versions are held as whole hundredths: firmware 8.50 is 850.
  EXPECT_EQ(TimerForm->FirmwareVersion, 850);
  EXPECT_EQ(TimerForm->ApplicationVersion, 220);
  EXPECT_EQ(TimerForm->TypeLimit, btLimit);
  // Type 45 in room 8 is below the limit and counts as present, while room 9 is absent and holds
  // btNone.
  EXPECT_EQ(TimerForm->BedType[8], 45);
  EXPECT_EQ(TimerForm->BedType[9], btNone);
  EXPECT_EQ(TimerForm->BedMaxTime[1], 20);
  EXPECT_EQ(TimerForm->BedVersion[1], 12);
  EXPECT_NE(TimerForm->BedFacial[2], 0);
  EXPECT_EQ(TimerForm->BedFacial[1], 0);
  EXPECT_EQ(TimerForm->RetryCount, 0);
  EXPECT_TRUE(ManagerForm->IsVisible());
  EXPECT_TRUE(StatusForm->IsVisible());

  // The grid is refreshed by a direct call, so the cells below do not depend on when the engine
  // would next redraw them. Cells takes the column first, then the row; row 0 holds the headers
  // and row r shows room r.
  TimerForm->RefreshManagerGrid();
  const TStringGrid& grid = ManagerForm->StringGrid1;
  const char* headers[] = {"Bed", "  Time", "  Status", "Type", "Vers", "Max"};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(grid.Cells(c, 0), headers[c]);
  EXPECT_EQ(grid.Cells(0, 1), "1");
  EXPECT_EQ(grid.Cells(0, 64), "64");
  // Present room 1, absent room 9.
  EXPECT_EQ((std::vector<std::string>{grid.Cells(1, 1), grid.Cells(2, 1), grid.Cells(3, 1),
                                      grid.Cells(4, 1), grid.Cells(5, 1)}),
            (std::vector<std::string>{" 00:00", "Ready", " 10", " 12", " 20"}));
  EXPECT_EQ((std::vector<std::string>{grid.Cells(1, 9), grid.Cells(2, 9), grid.Cells(3, 9),
                                      grid.Cells(4, 9), grid.Cells(5, 9)}),
            (std::vector<std::string>{"", "", "  ----", "", ""}));
}

TEST_F(SessionStart, TheManagerAccessWindowIsActiveWithTheFocusThoughTheStatusWindowShowsLast) {
  Connect();
  TimerForm->EngineState = esManagerStart;
  Tick();
  ASSERT_TRUE(StatusForm->IsVisible());
  QWidget* window = ManagerForm->Native();
  // Activation arrives through the event loop, so the test has to wait for it before it asks which
  // window is active.
  EXPECT_TRUE(QTest::qWaitForWindowActive(window));
  EXPECT_EQ(QApplication::activeWindow(), window);
  // This must be an ASSERT, as the next line dereferences the focus widget.
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->window(), window) << "keys go to the Manager window";
  ManagerForm->Hide();
  StatusForm->Hide();
}

TEST_F(SessionStart, OnANarrowScreenTheWindowMovesToTheTop) {
  Connect();
  ManagerForm->SetTop(200);
  // 1024 is the narrowest width that leaves the window where it was; at 1023, tried below, Top
  // goes from 200 to 1.
  Screen->WidthOverride = 1024;
  TimerForm->EngineState = esManagerStart;
  Tick();
  EXPECT_EQ(ManagerForm->Top(), 200);

  // The window is hidden and the engine put back to its start state, so that the second width
  // meets a new session start.
  ManagerForm->Hide();
  Screen->WidthOverride = 1023;
  TimerForm->EngineState = esManagerStart;
  Tick();
  EXPECT_EQ(ManagerForm->Top(), 1);
}

struct FacialCase {
  const char* name;
  uint16_t firmware;
  uint16_t application;
  bool read;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name in a
// failure instead of the struct's raw bytes.
void PrintTo(const FacialCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter to the existing fixture; TestWithParam would bring in a
// second Test base class.
class FacialGate : public ManagerModeTest, public ::testing::WithParamInterface<FacialCase> {};

// Outside the facial range the table is not read and an earlier session's facial
// units are cleared; inside it a type-45 room and an absent room get 0 whatever
// their facial byte says.
TEST_P(FacialGate, ReadsTheFacialTableOnlyInsideTheRange) {
  sim::SimConfig config;
  config.manager.firmware = GetParam().firmware;
  config.manager.application = GetParam().application;
  // With this byte set, the 0 expected for room 8 must come from its type and not from an empty
  // facial byte.
  config.timers[8].facial = 1;  // the IR-lamp room
  Connect(config);
  // Nonzero marks are needed here: an array that was 0 from the start would pass the checks below
  // even if nothing had cleared it.
  TimerForm->BedFacial[3] = 7;   // left from an earlier session
  TimerForm->BedFacial[20] = 7;  // absent room
  StartSession();

  // The count must be exactly 1, so a table read twice fails the in-range cases too.
  const bool read = std::count(wire_.begin(), wire_.end(), "read B954") == 1;
  EXPECT_EQ(read, GetParam().read);
  EXPECT_EQ(TimerForm->BedFacial[2] != 0, GetParam().read);
  EXPECT_EQ(TimerForm->BedFacial[3], 0);
  EXPECT_EQ(TimerForm->BedFacial[8], 0);
  EXPECT_EQ(TimerForm->BedFacial[20], 0);
}

// With application 218, firmware 800 and 899 are the ends inside the range, and 799 and 900 lie
// just outside. Application 217 closes the gate even for firmware 850, so both versions must fit.
INSTANTIATE_TEST_SUITE_P(Versions, FacialGate,
                         ::testing::Values(FacialCase{"Firmware900App218", 900, 218, false},
                                           FacialCase{"Firmware799App218", 799, 218, false},
                                           FacialCase{"Firmware800App218", 800, 218, true},
                                           FacialCase{"Firmware899App218", 899, 218, true},
                                           FacialCase{"Firmware850App217", 850, 217, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LimitCase {
  const char* name;
  bool wide;
  bool type200, type201, type255;  // present
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class TypeLimit : public ManagerModeTest, public ::testing::WithParamInterface<LimitCase> {};

// Rooms 1, 2 and 3 get types 200, 201 and 255, all with a maximum time of 25. That time is stored
// just for rooms that count as present, so a 25 in BedMaxTime shows how the type was judged.
TEST_P(TypeLimit, TheSetupCheckBoxWidensWhichTypesArePresent) {
  sim::SimConfig config;
  config.ClearBeds();
  const uint8_t types[] = {200, 201, 255};
  for (int i = 0; i < 3; ++i) {
    sim::TimerSpec spec;
    spec.present = true;
    spec.type = types[i];
    spec.max_time = 25;
    config.SetBeds(i + 1, i + 1, spec);
  }
  Connect(config);
  SetupForm->CheckBox2.SetChecked(GetParam().wide);
  // The mark -1 cannot be mistaken for the 25 from the simulator, so a room passed over is told
  // apart from one that was stored.
  for (int r = 1; r <= 3; ++r) TimerForm->BedMaxTime[r] = -1;
  StartSession();

  EXPECT_EQ(TimerForm->TypeLimit, GetParam().wide ? btLimitWide : btLimit);
  EXPECT_EQ(TimerForm->BedMaxTime[1] == 25, GetParam().type200);
  EXPECT_EQ(TimerForm->BedMaxTime[2] == 25, GetParam().type201);
  EXPECT_EQ(TimerForm->BedMaxTime[3] == 25, GetParam().type255);
  EXPECT_EQ(TimerForm->BedType[3], 255);  // types are stored for every room
}

// The wide limit lets in 200 and 201, but 255 stays absent under both limits.
INSTANTIATE_TEST_SUITE_P(Limits, TypeLimit,
                         ::testing::Values(LimitCase{"Narrow", false, false, false, false},
                                           LimitCase{"Wide", true, true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NoProgramCase {
  const char* name;
  uint16_t firmware;
};
void PrintTo(const NoProgramCase& c, std::ostream* os) { *os << c.name; }

class NoProgram : public ManagerModeTest, public ::testing::WithParamInterface<NoProgramCase> {};

// Both versions 0 stop the same way: no "version" failure steps the engine out of
// the idle state that the download command needs.
TEST_P(NoProgram, ShowsTheBoxOnceAndLeavesTheEngineIdleWithItsTimerOff) {
  sim::SimConfig config;
  config.manager.firmware = GetParam().firmware;
  config.manager.application = 0;
  Connect(config);
  // The timer is switched on first, so that finding it off later proves that the stop turned it
  // off.
  TimerForm->Timer1.SetEnabled(true);
  // Starting from true makes the check below fail if the box script never runs.
  bool timer_on_in_box = true;
  // The script runs while the box is up, which is the moment when the timer must already be off; a
  // tick during the box could otherwise run the engine again.
  Application->BoxScript = [&](const TBoxRecord&) {
    timer_on_in_box = TimerForm->Timer1.Enabled();
    return IDOK;
  };
  TimerForm->EngineState = esManagerStart;
  // Twenty ticks run well past the stop, so a second box or a further read would show up in the
  // checks below.
  Tick(20);

  ASSERT_EQ(Application->Boxes.size(), 1u);
  EXPECT_EQ(Application->Boxes[0].Text, "No program loaded in Manager");
  EXPECT_EQ(Application->Boxes[0].Caption, "No Progam");
  EXPECT_EQ(Application->Boxes[0].Flags, MB_OK);
  EXPECT_FALSE(timer_on_in_box);
  EXPECT_EQ(TimerForm->EngineState, esIdle);
  EXPECT_FALSE(TimerForm->Timer1.Enabled());
  EXPECT_EQ(TimerForm->RetryCount, 0);
  // The stop is not a disconnect: the port stays open and the window stays up.
  EXPECT_TRUE(TimerForm->ApdComPort1.Open());
  EXPECT_TRUE(ManagerForm->IsVisible());
  EXPECT_EQ(wire_, std::vector<std::string>{"read B78F"});
  for (const auto& line : Log()) EXPECT_EQ(line.find("Comms Retry"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Versions, NoProgram,
                         ::testing::Values(NoProgramCase{"ApplicationZero", 850},
                                           NoProgramCase{"BothZero", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Firmware 0 with a program: each good reply resets the count, so "version" and
// "timeout" alternate for ever; only a close request ends the loop, as a lost link.
TEST_F(SessionStart, FirmwareZeroLoopsThroughVersionAndTimeoutUntilAClose) {
  sim::SimConfig config;
  config.manager.firmware = 0;
  Connect(config);
  TimerForm->EngineState = esManagerStart;
  // That is 412 ticks, enough for several rounds. The counts after the loop are lower bounds, so
  // they do not depend on the exact number of ticks in a round.
  for (int i = 0; i < 4 * 103; ++i) {
    Tick();
    ASSERT_GE(TimerForm->EngineState, esManagerStart);
    // State 102 is where the version check fails, so the engine never moves on to the Type read.
    ASSERT_LE(TimerForm->EngineState, 102);
    // The count stays at 2 or less because a good reply resets it, which is why the retries alone
    // never end the link.
    ASSERT_LE(TimerForm->RetryCount, 2);
  }
  EXPECT_GE(LogCount("Comms Retry    version 102"), 3);
  EXPECT_GE(LogCount("Comms Retry    timeout 101"), 3);
  EXPECT_GE(std::count(wire_.begin(), wire_.end(), "read B78F"), 4);

  TimerForm->CloseRequest = 1;
  ASSERT_TRUE(RunUntil([] { return TimerForm->EngineState == esIdle; }, 300));
  ASSERT_EQ(Application->Boxes.size(), 1u);
  EXPECT_EQ(Application->Boxes[0].Text, "Lost Connection");
}

struct CrcCase {
  const char* name;
  // The state that sends the request; the state after it waits for the reply and is the one the
  // log names, so a bad Max Time reply to state 104 is logged as "crc 105".
  int32_t send_state;
  const char* request;
  bool swap;  // CRC bytes in the request's order rather than a wrong CRC
};
void PrintTo(const CrcCase& c, std::ostream* os) { *os << c.name; }

class CrcFailure : public ManagerModeTest, public ::testing::WithParamInterface<CrcCase> {};

// A reply with a bad CRC stores nothing and the request goes out again at once.
TEST_P(CrcFailure, ResendsTheRequestAndKeepsTheTables) {
  sim::Simulator& sim = Connect();
  // Both marks differ from what the simulator reports, 20 and stReady, so a bad reply that was
  // stored would be noticed.
  TimerForm->BedMaxTime[1] = 77;
  TimerForm->BedStatus[1] = 4;
  const int32_t send = GetParam().send_state;
  TimerForm->EngineState = esManagerStart;
  // The fault is armed only once this state is reached, and for one reply, so the earlier tables
  // arrive intact and the resent request succeeds.
  ASSERT_TRUE(RunUntil([&] { return TimerForm->EngineState == send; }));
  (GetParam().swap ? sim.Faults().swap_crc : sim.Faults().corrupt).count = 1;
  Tick(2);  // the request, then its bad reply

  EXPECT_EQ(Log().at(0), Format("Comms Retry        crc %3d", send + 1));
  EXPECT_EQ(TimerForm->EngineState, send);
  EXPECT_EQ(TimerForm->RetryCount, 1);
  if (send == esManagerStart) {
    EXPECT_EQ(TimerForm->FirmwareVersion, VersionNotRead);
  }
  // Max Time is read at state 104. In the Status case, at 110, a good reply has already replaced
  // the 77, so the mark can be checked only up to 104.
  if (send <= 104) {
    EXPECT_EQ(TimerForm->BedMaxTime[1], 77);
  }
  EXPECT_EQ(TimerForm->BedStatus[1], 4);

  ASSERT_TRUE(RunToIdlePoll());
  // Two requests are expected: the one with the bad reply and its repeat.
  EXPECT_EQ(std::count(wire_.begin(), wire_.end(), GetParam().request), 2);
  EXPECT_EQ(TimerForm->BedMaxTime[1], 20);
  EXPECT_EQ(TimerForm->BedStatus[1], stReady);
  EXPECT_EQ(TimerForm->RetryCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Tables, CrcFailure,
                         ::testing::Values(CrcCase{"MgrInfoCorrupt", 100, "read B78F", false},
                                           CrcCase{"MaxTimeCorrupt", 104, "read B103", false},
                                           CrcCase{"StatusCrcBytesSwapped", 110, "read B184",
                                                   true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Hand-made replies: the Mgr Info and Time decodes, byte for byte.
TEST_F(SessionStart, DecodesVersionsAndSessionTimeLowByteFirst) {
  // State 101 waits for the Mgr Info reply. Setting it by hand lets the test deliver its own bytes
  // without a simulator or a request.
  TimerForm->EngineState = 101;
  std::array<uint8_t, 256> info{};
  // Low byte first, 0x84 + 0x03 * 256 = 132 + 768 = 900 for the firmware, and 0xDA + 0 = 218 for
  // the application.
  info[0] = 0x84, info[1] = 0x03, info[2] = 0xDA, info[3] = 0x00;
  line_->Deliver(MemoryReply(info));
  Tick();
  EXPECT_EQ(TimerForm->FirmwareVersion, 900);
  EXPECT_EQ(TimerForm->ApplicationVersion, 218);
  EXPECT_EQ(TimerForm->EngineState, 102);

  // The Type read is skipped here, so the limit and the types that decide presence are set by
  // hand: room 1 is present, room 2 absent.
  TimerForm->TypeLimit = btLimit;
  TimerForm->BedType[1] = 10;
  TimerForm->BedType[2] = btNone;
  TimerForm->BedTime[2] = 99;
  TimerForm->EngineState = 113;
  std::array<uint8_t, 256> time{};
  // Two bytes per room: room 1 gets 0x2C + 0x01 * 256 = 44 + 256 = 300. Room 2's bytes say 16,
  // which would replace the 99 if absent rooms were stored.
  time[0] = 0x2C, time[1] = 0x01, time[2] = 0x10, time[3] = 0x00;
  line_->Deliver(MemoryReply(time));
  Tick();
  EXPECT_EQ(TimerForm->BedTime[1], 300);
  EXPECT_EQ(TimerForm->BedTime[2], 99);  // absent: kept
  EXPECT_EQ(TimerForm->EngineState, esManagerPoll);
}

}  // namespace
