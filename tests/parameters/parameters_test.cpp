// The engine's parameter runs: reading the Manager's parameters, the bed parameter
// upload with its stop, and a bed parameter change with its read-back; against the
// simulator or hand-made replies.
#include <algorithm>

#include "manager_mode/manager_env.h"
#include "parameters/param_env.h"

namespace {

class Parameters : public ManagerModeTest {
 protected:
  void SetUp() override {
    ManagerModeTest::SetUp();
    ResetParameters();
  }
  void TearDown() override {
    ResetParameters();
    ManagerModeTest::TearDown();
  }

  // The simulator's rooms 1-8 with their timers' parameters (bed b, parameter p:
  // b * 1000 + p), up to the first idle poll.
  sim::Simulator& ConnectAndStart(sim::SimConfig config = sim::SimConfig()) {
    sim::Simulator& sim = Connect(std::move(config));
    StartSession();
    wire_.clear();
    return sim;
  }

  static bool Back(int32_t state) { return TimerForm->EngineState == state; }
  bool RunToCycleStart(int max_ticks = 3000) {
    return RunUntil([] { return Back(110); }, max_ticks);
  }

  static std::string Cell(int param, int bed) {
    return ParameterForm->StringGrid1.Cells(param, bed);
  }
  static std::string Action() { return StatusForm->Label3.Caption(); }
};

// ---- Manager parameters

TEST_F(Parameters, ManagerParamsAreReadIntoTheTableAndTheList) {
  sim::Simulator& sim = ConnectAndStart();
  sim.Manager().SetParam(0, 0);
  sim.Manager().SetParam(63, 65535);
  TimerForm->ManagerParamsRequest = 1;
  ASSERT_TRUE(RunUntil([] { return Back(151); }, 5));
  EXPECT_EQ(TimerForm->ManagerParamsRequest, 0);
  EXPECT_EQ(Action(), "Requesting Manager Params");
  ASSERT_TRUE(RunToCycleStart(5));

  EXPECT_EQ(wire_.at(0), "read 7F00");
  EXPECT_EQ(Action(), "Waiting for Manager Params");
  TStringGrid& grid = ManagerParamsForm->StringGrid1;
  EXPECT_EQ(grid.Cells(0, 0), "P#");
  EXPECT_EQ(grid.Cells(1, 0), "Data");
  for (int i = 0; i < 64; ++i) {
    const unsigned expected = i == 0 ? 0 : i == 63 ? 65535 : 100 + i;
    EXPECT_EQ(TimerForm->ManagerParams[i], expected) << i;
    EXPECT_EQ(grid.Cells(0, i + 1), Format("%d", i));
    EXPECT_EQ(grid.Cells(1, i + 1), Format("%u", expected));
  }
}

// A bad block leaves the list as it was and asks again on the next tick.
TEST_F(Parameters, ABadManagerParamsReplyLeavesTheListAndAsksAgain) {
  sim::Simulator& sim = ConnectAndStart();
  ManagerParamsForm->StringGrid1.SetCell(1, 1, "old");
  sim.Faults().corrupt.count = 1;
  TimerForm->EngineState = esReadManagerParams;
  Tick(2);
  EXPECT_EQ(Log().at(0), "Comms Retry        crc 151");
  EXPECT_EQ(TimerForm->EngineState, esReadManagerParams);
  EXPECT_EQ(ManagerParamsForm->StringGrid1.Cells(1, 1), "old");
  EXPECT_EQ(TimerForm->ManagerParams[0], 0);
  ASSERT_TRUE(RunToCycleStart(5));
  EXPECT_EQ(wire_, (std::vector<std::string>{"read 7F00", "read 7F00"}));
  EXPECT_EQ(ManagerParamsForm->StringGrid1.Cells(1, 1), "100");
}

// From the menu to the Manager: the list is read, a row changed, slot 0 sent.
TEST_F(Parameters, AManagerParamChangedInTheListReachesTheManager) {
  sim::Simulator& sim = ConnectAndStart();
  ManagerForm->EditManagerSetup1.Click();
  ASSERT_TRUE(RunUntil([] { return TimerForm->ManagerParams[5] == 105; }, 10));
  AnswerModal([](TForm&) {
    ChangeManagerParam->Edit1.SetText("300");
    ChangeManagerParam->BitBtn1.Click();
  });
  ManagerParamsForm->StringGrid1.Select(1, 6);
  ASSERT_TRUE(RunUntil([] { return TimerForm->CommandSlots[ManagerSlot].Code == 0; }, 20));
  EXPECT_NE(std::find(wire_.begin(), wire_.end(), "cmd 40 5 1 44 0 0"), wire_.end());
  EXPECT_EQ(sim.Manager().Param(5), 300);
}

// ---- Upload

// Every present bed's parameters 1 to 100; the lock value masked; an absent bed
// keeps what an earlier upload left, and a bed never present stays empty.
TEST_F(Parameters, AnUploadReadsEveryParameterOfEveryPresentBed) {
  ConnectAndStart();
  TimerForm->BedParams[9][5] = 77;
  ParameterForm->StringGrid1.SetCell(5, 9, "77");
  ManagerForm->UploadParamatersfromBeds1.Click();
  Tick();  // idle poll
  Tick();  // state 199
  EXPECT_TRUE(ParameterForm->IsVisible());
  EXPECT_EQ(TimerForm->UploadParamsRequest, 0);
  EXPECT_EQ(TimerForm->UploadLastParam, 100);
  EXPECT_EQ(Cell(0, 0), "Bed");
  EXPECT_EQ(Cell(0, 64), "64");
  EXPECT_EQ(Cell(100, 0), "Param 100");
  ASSERT_TRUE(RunToCycleStart());

  EXPECT_EQ(ParameterForm->Label1.Caption(), "Parameters Received");
  for (int bed = 1; bed <= 8; ++bed) {
    for (int p = 1; p <= 100; ++p) {
      ASSERT_EQ(TimerForm->BedParams[bed][p], bed * 1000 + p) << bed << " " << p;
      if (bed != LockBed || p != LockParam) {
        ASSERT_EQ(Cell(p, bed), Format("%d", bed * 1000 + p));
      }
    }
  }
  EXPECT_EQ(Cell(LockParam, LockBed), LockMaskText);
  EXPECT_EQ(TimerForm->BedParams[9][5], 77);
  EXPECT_EQ(Cell(5, 9), "77");
  EXPECT_EQ(Cell(5, 10), "");
  EXPECT_EQ(TimerForm->BedParams[LockBed][0], 0);  // parameter 0 is never uploaded
  // One parameter: the gather, two busy ready polls, the ready one, the data.
  EXPECT_EQ(std::vector<std::string>(wire_.begin(), wire_.begin() + 5),
            (std::vector<std::string>{"cmd 31 1 0 0 0 0", "read B952", "read B952", "read B952",
                                      "read B48B"}));
  EXPECT_EQ(LogCount("Requesting Parameter 100"), 3);
  EXPECT_EQ(std::count_if(wire_.begin(), wire_.end(),
                          [](const std::string& w) { return w.rfind("cmd 31 ", 0) == 0; }),
            100);
}

// A stop (here: hiding the window) takes effect after the parameter in progress.
TEST_F(Parameters, HidingTheWindowStopsTheUploadAfterTheParameterInProgress) {
  ConnectAndStart();
  TimerForm->EngineState = esUploadParams;
  ASSERT_TRUE(RunUntil([] { return TimerForm->UploadParamNo == 3 && Back(204); }));
  ParameterForm->BitBtn1.Click();
  ASSERT_TRUE(RunToCycleStart(20));

  EXPECT_FALSE(ParameterForm->IsVisible());
  EXPECT_EQ(TimerForm->StopUploadRequest, 0);
  EXPECT_EQ(TimerForm->BedParams[2][3], 2003);
  EXPECT_EQ(TimerForm->BedParams[2][4], 0);
  EXPECT_EQ(Cell(4, 2), "");
  EXPECT_EQ(ParameterForm->Label1.Caption(), "Requesting Parameter 3");
  EXPECT_EQ(std::count(wire_.begin(), wire_.end(), "cmd 31 4 0 0 0 0"), 0);
}

// A Manager that stays busy holds the engine in 202 and 203, one ready request every
// two ticks, each busy reply logged and counted as good; but it does not hold the
// link: a close request ends the wait at the next busy reply in the close sequence,
// a stop request ends the upload there, the label left at its last parameter.
class StaysBusy : public Parameters {
 protected:
  void StartUpload() {
    sim::SimConfig config;
    config.manager.gather_busy_polls = -1;
    ConnectAndStart(config);
    TimerForm->EngineState = esUploadParams;
    ASSERT_TRUE(RunUntil([] { return Back(202); }, 10));  // upload start, gather, answer
    wire_.clear();
  }
};

TEST_F(StaysBusy, TheUploadWaitsWithoutLimit) {
  StartUpload();
  TimerForm->RetryCount = 5;
  Tick(40);  // 20 rounds of 202 (request) and 203 (busy reply)
  EXPECT_EQ(TimerForm->EngineState, 202);
  EXPECT_EQ(Action(), "Manager Busy 0");  // the last tick read a busy reply
  EXPECT_EQ(wire_, std::vector<std::string>(20, "read B952"));
  EXPECT_EQ(TimerForm->RetryCount, 0);
  EXPECT_EQ(LogCount("Requesting Parameter 1"), 20);
}

TEST_F(StaysBusy, ACloseRequestEndsItAtTheNextBusyReply) {
  StartUpload();
  Tick(7);  // into the fourth round, its request sent
  ASSERT_TRUE(Back(203));
  ManagerForm->Close();
  ASSERT_TRUE(TimerForm->CloseRequest);
  Tick();
  EXPECT_EQ(TimerForm->EngineState, esClose);
  EXPECT_EQ(LogCount("Requesting Parameter 1"), 4) << "the busy reply is still logged";
  ASSERT_TRUE(RunUntil([] { return Back(esIdle); }, 10));
  EXPECT_FALSE(TimerForm->ApdComPort1.Open());
  EXPECT_FALSE(TimerForm->Timer1.Enabled());
  EXPECT_TRUE(Application->Boxes.empty()) << "a requested close reports nothing";
  EXPECT_EQ(wire_, std::vector<std::string>(4, "read B952"));
}

TEST_F(StaysBusy, AStopRequestEndsTheUploadAtTheNextBusyReply) {
  StartUpload();
  Tick(3);
  ASSERT_TRUE(Back(203));
  ParameterForm->BitBtn1.Click();  // Close: the window's hiding asks for the stop
  Tick();
  EXPECT_EQ(TimerForm->EngineState, 110);
  EXPECT_EQ(TimerForm->StopUploadRequest, 0);
  EXPECT_EQ(ParameterForm->Label1.Caption(), "Requesting Parameter 1");
  ASSERT_TRUE(RunUntil([] { return Back(esManagerPoll); }, 10));
  EXPECT_EQ(std::count(wire_.begin(), wire_.end(), "read B48B"), 0) << "no data read";
  EXPECT_EQ(std::count(wire_.begin(), wire_.end(), "cmd 31 2 0 0 0 0"), 0);
}

// The busy text is formed from byte 6 before the tick's read: first what the last
// memory reply left there, then the previous ready reply's busy byte.
TEST_F(Parameters, TheBusyTextShowsTheByteBeforeTheRead) {
  TTimerForm& f = *TimerForm;
  f.UploadParamNo = 7;
  f.IoBuffer[kFrameDataOffset] = 0x2C;  // the Time table's first byte
  std::array<uint8_t, 256> busy{}, ready{};
  busy[0] = 0x5A;
  ready[0] = kReadyByte;
  f.EngineState = 202;
  Tick();
  line_->Deliver(MemoryReply(busy));
  Tick();
  EXPECT_EQ(Action(), "Manager Busy 44");
  EXPECT_EQ(f.EngineState, 202);
  EXPECT_EQ(ParameterForm->Label1.Caption(), "Requesting Parameter 7");
  Tick();
  line_->Deliver(MemoryReply(ready));
  Tick();
  EXPECT_EQ(Action(), "Manager Busy 90");
  EXPECT_EQ(f.EngineState, 204);
  EXPECT_EQ(Log(), (std::vector<std::string>{"Requesting Parameter 7", "Requesting Parameter 7"}));
}

// At the first ready poll of parameter 7, byte 6 still holds bed 1's parameter 6 (the
// lock value, 1006 here: low byte 238) from the data reply before it. The text shows
// the grid's mask instead, also through a lost ready reply and its timeout; a busy
// byte that a ready reply brought shows as a number again.
TEST_F(Parameters, TheBusyTextNeverShowsTheLockValue) {
  sim::Simulator& sim = ConnectAndStart();
  TimerForm->EngineState = esUploadParams;
  ASSERT_TRUE(RunUntil([] { return TimerForm->UploadParamNo == 7 && Back(202); }));
  ASSERT_EQ(TimerForm->IoBuffer[kFrameDataOffset], 1006 & 0xFF);
  sim.Faults().silence.count = 1;
  std::vector<std::string> shown;  // the busy texts, repeats left out
  for (int i = 0; i < 200 && !Back(204); ++i) {
    const bool waiting = Back(203);
    Tick();
    if (waiting && (shown.empty() || shown.back() != Action())) shown.push_back(Action());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Manager Busy ******", "Manager Busy 0"}));
  EXPECT_EQ(LogCount("Comms Retry    timeout 203"), 1);
}

// ---- Change and read-back

// The change goes out, a nine-tick pause, then only that parameter is read back.
TEST_F(Parameters, AChangeIsSentAndItsParameterReadBack) {
  sim::Simulator& sim = ConnectAndStart();
  TimerForm->EngineState = esUploadParams;
  ASSERT_TRUE(RunToCycleStart());
  ParameterForm->Label1.SetCaption("");
  wire_.clear();
  ConfirmChange(3, 7, "4464");
  EXPECT_EQ(TimerForm->ParamChangeRequest, 1);
  ASSERT_TRUE(RunUntil([] { return Back(220); }, 20));
  EXPECT_EQ(TimerForm->ParamChangeRequest, 0);
  EXPECT_EQ(TimerForm->UploadLastParam, 7);
  int pause = 0;
  while (!Back(200) && pause < 20) {
    Tick();
    ++pause;
  }
  EXPECT_EQ(pause, 9);
  ASSERT_TRUE(RunToCycleStart(20));

  EXPECT_EQ(sim.Timer(3).params[7], 4464);
  EXPECT_EQ(TimerForm->BedParams[3][7], 4464);
  EXPECT_EQ(Cell(7, 3), "4464");
  EXPECT_EQ(ParameterForm->Label1.Caption(), "Parameters Received");
  EXPECT_EQ(std::count_if(wire_.begin(), wire_.end(),
                          [](const std::string& w) { return w.rfind("cmd ", 0) == 0; }),
            2);
  EXPECT_NE(std::find(wire_.begin(), wire_.end(), "cmd 31 7 0 0 0 0"), wire_.end());
}

struct ValueCase {
  const char* name;
  const char* entry;
  const char* frame;
};
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class ChangeValue : public Parameters, public ::testing::WithParamInterface<ValueCase> {};

// Only bits 0 to 15 of the confirmed entry go out: bed, low byte, number, high byte.
TEST_P(ChangeValue, IsSentAsItsLow16Bits) {
  Connect();
  ConfirmChange(2, 9, GetParam().entry);
  TimerForm->EngineState = esManagerPoll;
  Tick(2);
  EXPECT_EQ(Action(), "Sending Parameter");
  EXPECT_EQ(wire_, std::vector<std::string>{GetParam().frame});
}

INSTANTIATE_TEST_SUITE_P(Entries, ChangeValue,
                         ::testing::Values(ValueCase{"Plain", "300", "cmd 33 2 44 9 1 0"},
                                           ValueCase{"Above65535", "70000", "cmd 33 2 112 9 17 0"},
                                           ValueCase{"MinusOne", "-1", "cmd 33 2 255 9 255 0"},
                                           ValueCase{"EmptyIsZero", "", "cmd 33 2 0 9 0 0"},
                                           ValueCase{"BlankSignAndTrailingText", " +42abc",
                                                     "cmd 33 2 42 9 0 0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the engine sends is what the operator confirmed, even when the dialog's
// entry is rewritten afterwards (a direct-use opening, say).
TEST_F(Parameters, TheConfirmedValueIsSentWhateverTheEntryHoldsLater) {
  Connect();
  ConfirmChange(2, 9, "300");
  ChangeParam->Edit1.SetText("5");
  TimerForm->EngineState = esManagerPoll;
  Tick(2);
  EXPECT_EQ(wire_, std::vector<std::string>{"cmd 33 2 44 9 1 0"});
}

// A further click while a change is on the line, its dialog left open while the
// engine retries the lost answer: the retry and the read-back are still those of
// the change that was sent, not of the cell clicked since.
TEST_F(Parameters, AClickWhileAChangeIsOnTheLineLeavesItsRetryAndReadBackAlone) {
  sim::Simulator& sim = Connect();
  sim.Faults().silence.count = 1;  // the first answer is lost
  ConfirmChange(2, 9, "300");
  TimerForm->EngineState = esManagerPoll;
  Tick(2);
  ASSERT_EQ(TimerForm->EngineState, 207);
  EXPECT_TRUE(ClickBedCell("0", 7, 3, [&] {
    EXPECT_TRUE(RunUntil([] { return Back(220); }, 120));
    ChangeParam->BitBtn2.Click();
  }));
  EXPECT_EQ(wire_, (std::vector<std::string>{"cmd 33 2 44 9 1 0", "cmd 33 2 44 9 1 0"}));
  EXPECT_EQ(TimerForm->UploadParamNo, 9);
  EXPECT_EQ(TimerForm->UploadLastParam, 9);
  EXPECT_EQ(TimerForm->ParamChangeRequest, 0);
}

// ---- Failures

struct FailureCase {
  const char* name;
  int32_t send_state;
  bool corrupt;  // else silence
  const char* reason;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class Failure : public Parameters, public ::testing::WithParamInterface<FailureCase> {};

// A counted failure steps back to the send state, which sends the same request again.
TEST_P(Failure, StepsBackAndSendsTheRequestAgain) {
  const FailureCase& c = GetParam();
  sim::Simulator& sim = Connect();
  TimerForm->UploadParamNo = TimerForm->UploadLastParam = TimerForm->ParamChangeNo = 4;
  (c.corrupt ? sim.Faults().corrupt : sim.Faults().silence).count = 1;
  TimerForm->EngineState = c.send_state;
  Tick();
  ASSERT_EQ(TimerForm->EngineState, c.send_state + 1);
  ASSERT_TRUE(RunUntil([&] { return TimerForm->EngineState != c.send_state + 1; }, 110));

  EXPECT_EQ(TimerForm->EngineState, c.send_state);
  EXPECT_EQ(Log().at(0), Format("Comms Retry %10s %3d", c.reason, c.send_state + 1));
  EXPECT_EQ(TimerForm->RetryCount, 1);
  Tick();
  ASSERT_EQ(wire_.size(), 2u);
  EXPECT_EQ(wire_[0], wire_[1]);
}

INSTANTIATE_TEST_SUITE_P(
    States, Failure,
    ::testing::Values(FailureCase{"ManagerParamsTimeout", 150, false, "timeout"},
                      FailureCase{"ManagerParamsCrc", 150, true, "crc"},
                      FailureCase{"GatherAnswerTimeout", 200, false, "timeout"},
                      FailureCase{"ReadyTimeout", 202, false, "timeout"},
                      FailureCase{"ReadyCrc", 202, true, "crc"},
                      FailureCase{"DataTimeout", 204, false, "timeout"},
                      FailureCase{"DataCrc", 204, true, "crc"},
                      FailureCase{"ChangeAnswerTimeout", 206, false, "timeout"}),
    [](const auto& info) { return std::string(info.param.name); });

// The answers are not examined: a refusal completes the command as well.
TEST_F(Parameters, ARefusedGatherStillGoesOnToTheReadyPoll) {
  sim::Simulator& sim = Connect();
  sim.Faults().corrupt.count = 1;  // the answer becomes 15 00 15
  TimerForm->UploadParamNo = 1;
  TimerForm->EngineState = 200;
  Tick(2);
  EXPECT_EQ(TimerForm->EngineState, 202);
  EXPECT_TRUE(Log().empty());
}

}  // namespace
