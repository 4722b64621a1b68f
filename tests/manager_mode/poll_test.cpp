// The poll cycle: the idle poll's precedence, sending queued slots, the byte row,
// the auto-address end and the diagnostics test.
#include "manager_env.h"

namespace {

using Poll = ManagerModeTest;

struct PrecedenceCase {
  const char* name;
  int slot;  // pending slot, -1 = none
  uint8_t param_change, close, manager_params, upload, download;
  int32_t next;
};
void PrintTo(const PrecedenceCase& c, std::ostream* os) { *os << c.name; }

class IdlePoll : public ManagerModeTest, public ::testing::WithParamInterface<PrecedenceCase> {};

// One thing per idle poll; the losers stay set for a later poll.
TEST_P(IdlePoll, TakesUpTheHighestRequest) {
  const PrecedenceCase& c = GetParam();
  TTimerForm& f = *TimerForm;
  if (c.slot >= 0) f.CommandSlots[c.slot].Code = cmdStartSession;
  f.ParamChangeRequest = c.param_change;
  f.CloseRequest = c.close;
  f.ManagerParamsRequest = c.manager_params;
  f.UploadParamsRequest = c.upload;
  f.DownloadRequest = c.download;
  f.EngineState = esManagerPoll;
  Tick();

  EXPECT_EQ(f.EngineState, c.next);
  EXPECT_EQ(f.SendingSlot, c.next == esSendCommand ? c.slot : SlotScanCount);
  EXPECT_EQ((std::vector<int>{f.ParamChangeRequest, f.CloseRequest, f.ManagerParamsRequest,
                              f.UploadParamsRequest, f.DownloadRequest}),
            (std::vector<int>{c.param_change, c.close, c.manager_params, c.upload, c.download}));
}

INSTANTIATE_TEST_SUITE_P(
    Requests, IdlePoll,
    ::testing::Values(PrecedenceCase{"SlotBeatsEveryFlag", 5, 1, 1, 1, 1, 1, esSendCommand},
                      PrecedenceCase{"LowestSlotFirst", 0, 0, 0, 0, 0, 0, esSendCommand},
                      PrecedenceCase{"Slot128IsScanned", 128, 0, 0, 0, 0, 0, esSendCommand},
                      PrecedenceCase{"Slot129IsNot", 129, 0, 0, 0, 0, 0, 400},
                      PrecedenceCase{"ParamChangeBeatsClose", -1, 1, 1, 1, 1, 1, esSendParamChange},
                      PrecedenceCase{"CloseBeatsManagerParams", -1, 0, 1, 1, 1, 1, esClose},
                      PrecedenceCase{"ManagerParamsBeatUpload", -1, 0, 0, 1, 1, 1,
                                     esReadManagerParams},
                      PrecedenceCase{"UploadBeatsDownload", -1, 0, 0, 0, 1, 1, esUploadParams},
                      PrecedenceCase{"DownloadBeatsIntercom", -1, 0, 0, 0, 0, 1, esDownload},
                      PrecedenceCase{"NothingPendingGoesToIntercom", -1, 0, 0, 0, 0, 0, 400},
                      PrecedenceCase{"ParamChangeTwoIsNotServed", -1, 2, 0, 0, 0, 0, 400}),
    [](const auto& info) { return std::string(info.param.name); });

// Each command is followed by a fresh status and time read before the next.
TEST_F(Poll, PendingSlotsGoOutOneCycleEachWithTheirAnswersEmptyingThem) {
  Connect();
  TimerForm->CommandSlots[7] = {cmdStartSession, 7, 0, 0, 0, 0};
  TimerForm->CommandSlots[3] = {cmdStartSession, 3, 20, 1, 2, 0};
  StartSession();
  wire_.clear();
  ASSERT_TRUE(RunUntil([&] { return wire_.size() >= 6; }));

  EXPECT_EQ(std::vector<std::string>(wire_.begin(), wire_.begin() + 6),
            (std::vector<std::string>{"cmd 30 3 20 1 2 0", "read B184", "read B58D",
                                      "cmd 30 7 0 0 0 0", "read B184", "read B58D"}));
  EXPECT_EQ(Slot(TimerForm->CommandSlots[3]), "0 3 20 1 2 0");  // operands stay
  EXPECT_EQ(Slot(TimerForm->CommandSlots[7]), "0 7 0 0 0 0");
  ASSERT_EQ(sim_->Sim().Manager().Commands().size(), 2u);
}

// A missing answer is a timeout; the slot goes out again as it then stands. The
// answer to a command does not reset the failure count.
TEST_F(Poll, AMissingAnswerSendsTheSlotAgain) {
  sim::Simulator& sim = Connect();
  TimerForm->CommandSlots[4] = {cmdStartSession, 4, 10, 1, 0, 0};
  sim.Faults().silence.count = 1;
  TimerForm->EngineState = esManagerPoll;
  Tick(2);  // idle poll, send
  TimerForm->CommandSlots[4].Op2 = 12;
  ASSERT_TRUE(RunUntil([] { return TimerForm->EngineState == 110; }, 120));

  EXPECT_EQ(wire_, (std::vector<std::string>{"cmd 30 4 10 1 0 0", "cmd 30 4 12 1 0 0"}));
  EXPECT_EQ(Log().at(0), "Comms Retry    timeout 121");
  EXPECT_EQ(TimerForm->RetryCount, 1);
  EXPECT_EQ(TimerForm->CommandSlots[4].Code, 0);
}

// The Manager-parameter command shows the eight bytes from the start of slot 0;
// other commands leave the row alone.
TEST_F(Poll, TheByteRowShowsASentManagerParameterCommand) {
  Connect();
  TimerForm->CommandSlots[ManagerSlot] = {cmdSetManagerParam, 5, 300 >> 8, 300 & 0xFF, 0, 0};
  TimerForm->EngineState = esManagerPoll;
  Tick(2);
  auto row = [] {
    std::vector<std::string> cells;
    for (int c = 0; c < 8; ++c) cells.push_back(StatusForm->StringGrid1.Cells(c, 0));
    return cells;
  };
  const std::vector<std::string> expected{"40", "5", "1", "44", "0", "0", "0", "0"};
  EXPECT_EQ(row(), expected);
  EXPECT_EQ(wire_, std::vector<std::string>{"cmd 40 5 1 44 0 0"});

  ASSERT_TRUE(RunUntil([] { return TimerForm->EngineState == 110; }, 10));
  TimerForm->CommandSlots[ManagerSlot] = {cmdRescanTimers, 9, 9, 9, 9, 9};
  TimerForm->EngineState = esManagerPoll;
  Tick(2);
  EXPECT_EQ(row(), expected);
}

// After the answer: four ticks in 125 to 128, then the close sequence as a
// requested close, without a box.
TEST_F(Poll, AutoAddressEndsTheConnectionFourTicksAfterTheAnswer) {
  Connect();
  TimerForm->CommandSlots[ManagerSlot].Code = cmdAutoAddress;
  TimerForm->EngineState = esManagerPoll;
  Tick(2);
  ASSERT_TRUE(RunUntil([] { return TimerForm->EngineState == 125; }, 10));
  EXPECT_EQ(TimerForm->CommandSlots[ManagerSlot].Code, 0);
  std::vector<int32_t> states;
  for (int i = 0; i < 4; ++i) {
    Tick();
    states.push_back(TimerForm->EngineState);
  }
  EXPECT_EQ(states, (std::vector<int32_t>{126, 127, 128, esClose}));
  EXPECT_EQ(sim_->Sim().Manager().AutoAddresses(), 1);

  ASSERT_TRUE(RunUntil([] { return TimerForm->EngineState == esIdle; }, 20));
  EXPECT_TRUE(Application->Boxes.empty());
  EXPECT_FALSE(TimerForm->ApdComPort1.Open());
}

struct DiagnosticsCase {
  const char* name;
  const char* entry;
  bool checked;
  uint8_t status;
  int32_t type;
  int minutes;  // expected Op2, -1 = the slot is left alone
};
void PrintTo(const DiagnosticsCase& c, std::ostream* os) { *os << c.name; }

class Diagnostics : public ManagerModeTest,
                    public ::testing::WithParamInterface<DiagnosticsCase> {};

// A status reply for room 1 (maximum 20 minutes), with a slot that holds an
// earlier command; the test overwrites it all but Op5.
TEST_P(Diagnostics, QueuesATestStartForAReadyRoom) {
  const DiagnosticsCase& c = GetParam();
  TTimerForm& f = *TimerForm;
  f.TypeLimit = btLimit;
  for (int r = 1; r <= RoomCount; ++r) f.BedType[r] = btNone;
  f.BedType[1] = c.type;
  f.BedMaxTime[1] = 20;
  f.CommandSlots[1] = {cmdStartSessionOptions, 9, 9, 9, 9, 9};
  SetupForm->Edit1.SetText(c.entry);
  SetupForm->CheckBox3.SetChecked(c.checked);
  std::array<uint8_t, 256> status{};
  status[0] = c.status;
  f.EngineState = 111;
  line_->Deliver(MemoryReply(status));
  Tick();

  ASSERT_EQ(f.EngineState, 112);
  EXPECT_EQ(Slot(f.CommandSlots[1]),
            c.minutes < 0 ? "27 9 9 9 9 9" : Format("30 1 %d 1 0 9", c.minutes));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, Diagnostics,
    ::testing::Values(DiagnosticsCase{"Entry8010StartsTenMinutes", "8010", true, 0, 10, 10},
                      DiagnosticsCase{"EntryAtTheMaximum", "8020", true, 0, 10, 20},
                      DiagnosticsCase{"Entry73546WrapsTo8010", "73546", true, 0, 10, 10},
                      DiagnosticsCase{"Entry8000IsNoTest", "8000", true, 0, 10, -1},
                      DiagnosticsCase{"Entry8021AboveTheMaximum", "8021", true, 0, 10, -1},
                      DiagnosticsCase{"Letters", "abc", true, 0, 10, -1},
                      DiagnosticsCase{"Empty", "", true, 0, 10, -1},
                      DiagnosticsCase{"RoomNotReady", "8010", true, stOn, 10, -1},
                      DiagnosticsCase{"DiagnosticsUnchecked", "8010", false, 0, 10, -1},
                      DiagnosticsCase{"RoomAbsent", "8010", true, 0, btNone, -1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
