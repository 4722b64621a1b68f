// Direct mode: the start, the poll cycle, the requests served between cycles, the
// close and the protocol failures, against the simulator's timer bus or hand-made
// replies.
#include "direct_env.h"

namespace {

using DirectMode = DirectModeTest;

TEST_F(DirectMode, ConnectionShowsTheWindowsAndPollsBedOne) {
  sim::Simulator& s = Connect(DirectTimers());
  TTimerForm& f = *TimerForm;
  VeltoDirect->Edit2.SetText("3");  // left from an earlier connection
  // A stale bed number on purpose. The start must put DirectBed back to 1 while it leaves the text
  // of Edit2 alone, as the checks below show.
  f.DirectBed = 3;
  f.EngineState = esConnected;
  Tick();
  ASSERT_EQ(f.EngineState, esDirectStart);
  Tick();

  EXPECT_TRUE(VeltoDirect->IsVisible());
  EXPECT_TRUE(StatusForm->IsVisible());
  EXPECT_EQ(VeltoDirect->Edit1.Text(), "25");
  EXPECT_EQ(VeltoDirect->Edit2.Text(), "3");
  EXPECT_EQ(f.DirectBed, 1);
  for (int c = 0; c < 64; ++c)
    EXPECT_EQ(VeltoDirect->StringGrid1.Cells(c, 0), Format("Prm# %d", c));

  // State 303 also comes right after the id reply, before a parameter was read. Waiting for the
  // poll state first makes RunToNextCycle stop at the 303 that follows a full cycle.
  ASSERT_TRUE(RunUntil([] { return TimerForm->EngineState == esDirectPoll; }));
  ASSERT_TRUE(RunToNextCycle());
  EXPECT_EQ(f.DirectType, 37);  // the facial bit of the type byte is not the type
  EXPECT_EQ(f.DirectVersion, 14);
  EXPECT_EQ(f.DirectMaxTime, 25);
  // One frame for each step of the first cycle: the id (command 0), time and status (1), then
  // parameter 0 (5).
  EXPECT_EQ(Heard(), (std::vector<std::string>{"0 1 0 0 0", "1 1 0 0 0", "5 1 0 0 0"}));

  Tick();  // state 303: the refresh
  TVeltoDirect& w = *VeltoDirect;
  EXPECT_EQ(w.Label1.Caption(), "Bed Number: 1");
  EXPECT_EQ(w.Label2.Caption(), "Session Time: 00:00");
  EXPECT_EQ(w.Label3.Caption(), "Status: Ready");
  EXPECT_EQ(w.Label4.Caption(), "Type: 37");
  EXPECT_EQ(w.Label5.Caption(), "Version: 14");
  EXPECT_EQ(w.Label6.Caption(), "Max Time: 25");
  // Parameter 0 has been read and the number has already stepped on, so the label names 1 while
  // only the first cell holds a simulator value.
  EXPECT_EQ(w.Label7.Caption(), "Updating Parameter Number: 1");
  EXPECT_EQ(w.StringGrid1.Cells(0, 1), "1000");
  EXPECT_EQ(w.StringGrid1.Cells(1, 1), "0");
  EXPECT_EQ(StatusForm->Label3.Caption(), "Requesting Time/Status");
  EXPECT_EQ(s.Timers().BadFrames(), 0);
  EXPECT_TRUE(Log().empty());
}

TEST_F(DirectMode, ParametersAreReadInTurnUpToTheBound) {
  sim::Simulator& s = Connect(DirectTimers());
  StartToFirstPoll();
  // Lowered only after parameter 0 was read. That read and one for each of the five cycles make
  // the six in the expected list, and parameter 3 keeps its zero because it is never asked for.
  VeltoDirect->Edit1.SetText("2");
  for (int cycle = 0; cycle < 5; ++cycle) ASSERT_TRUE(RunToNextCycle());

  std::vector<int> read;
  for (const auto& r : s.Timers().Frames()) {
    if (r.frame[2] == tcReadParam) read.push_back(r.frame[5]);
  }
  EXPECT_EQ(read, (std::vector<int>{0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(TimerForm->DirectParams[2], 1002);
  EXPECT_EQ(TimerForm->DirectParams[3], 0);
  EXPECT_EQ(TimerForm->RetryCount, 0);
}

// `shown` is a plain function pointer, which the lambdas in the table can convert to because they
// capture nothing. It is called after the refresh, so it reads the window as it is then.
struct DecodeCase {
  const char* name;
  int32_t wait_state;
  uint8_t a, b, c;  // reply bytes 12 to 14
  std::string (*shown)();
  const char* expected;
};
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class Decode : public DirectModeTest, public ::testing::WithParamInterface<DecodeCase> {};

// A reply read in its wait state, shown by the next cycle's refresh.
TEST_P(Decode, ReplyShowsAtTheNextRefresh) {
  const DecodeCase& c = GetParam();
  TTimerForm& f = *TimerForm;
  f.DirectBed = 1;
  f.DirectParamNo = 0;
  // The wait state is entered directly, without a simulator, and the reply is queued before the
  // tick, so a single tick reads and decodes it.
  f.EngineState = c.wait_state;
  line_->Deliver(TimerReply(c.a, c.b, c.c));
  Tick();
  EXPECT_EQ(f.RetryCount, 0);
  // Forced, so that the refresh runs next whatever state the reply led to.
  f.EngineState = 303;
  Tick();
  EXPECT_EQ(c.shown(), c.expected);
}

// The type and status bytes lose their top bit: 0xA5 is 165, less 128 gives 37, and 0x83 gives 3,
// shown as ON. One minute and 75 seconds carry over to 02:15. A status without a word is shown as
// a number padded to three places, hence the extra blanks before 6 and 99. A parameter has its low
// byte first: 0x34 and 0x12 make 0x1234, which is 4660.
INSTANTIATE_TEST_SUITE_P(
    Replies, Decode,
    ::testing::Values(DecodeCase{"IdTypeWithoutTopBit", 302, 14, 0xA5, 30,
                                 [] { return VeltoDirect->Label4.Caption(); }, "Type: 37"},
                      DecodeCase{"IdVersion", 302, 14, 0xA5, 30,
                                 [] { return VeltoDirect->Label5.Caption(); }, "Version: 14"},
                      DecodeCase{"IdMaxTime", 302, 14, 0xA5, 30,
                                 [] { return VeltoDirect->Label6.Caption(); }, "Max Time: 30"},
                      DecodeCase{"MinutesAndSeconds", 304, 1, 0, 75,
                                 [] { return VeltoDirect->Label2.Caption(); },
                                 "Session Time: 02:15"},
                      DecodeCase{"StatusWithoutTopBit", 304, 0, 0x83, 0,
                                 [] { return VeltoDirect->Label3.Caption(); }, "Status: ON"},
                      DecodeCase{"StatusReady", 304, 0, 0, 0,
                                 [] { return VeltoDirect->Label3.Caption(); }, "Status: Ready"},
                      DecodeCase{"StatusDelay", 304, 0, 1, 0,
                                 [] { return VeltoDirect->Label3.Caption(); }, "Status: Delay"},
                      DecodeCase{"StatusPause", 304, 0, 2, 0,
                                 [] { return VeltoDirect->Label3.Caption(); }, "Status: Pause"},
                      DecodeCase{"StatusDirty", 304, 0, 4, 0,
                                 [] { return VeltoDirect->Label3.Caption(); }, "Status: Dirty"},
                      DecodeCase{"StatusFan", 304, 0, 5, 0,
                                 [] { return VeltoDirect->Label3.Caption(); }, "Status: Fan"},
                      DecodeCase{"StatusFirstWithoutAWord", 304, 0, 6, 0,
                                 [] { return VeltoDirect->Label3.Caption(); }, "Status:   6"},
                      DecodeCase{"StatusWithoutAWord", 304, 0, 0x63, 0,
                                 [] { return VeltoDirect->Label3.Caption(); }, "Status:  99"},
                      DecodeCase{"ParameterLowAndHighBytes", 306, 0x34, 0, 0x12,
                                 [] { return VeltoDirect->StringGrid1.Cells(0, 1); }, "4660"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ActionCase {
  const char* name;
  int32_t state;
  bool waits;  // a wait state writes its text again at each tick
  const char* text;
};
void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }

class Action : public DirectModeTest, public ::testing::WithParamInterface<ActionCase> {};

// What the comms status window shows while each request is sent and awaited.
TEST_P(Action, StateWritesItsText) {
  const ActionCase& c = GetParam();
  TTimerForm& f = *TimerForm;
  f.DirectBed = 1;
  // The session and the parameter change give states 307 and 309 something to send. The other
  // states are run with the same values, which do not alter their texts.
  f.DirectSessionRequest = 10;
  f.DirectChangeNo = 7;
  f.EngineState = c.state;
  // Blanked before each tick, so the text that is compared must have been written by that tick and
  // is not left over.
  StatusForm->Label3.SetCaption("");
  Tick();
  EXPECT_EQ(StatusForm->Label3.Caption(), c.text);
  // A sending state has done its work in one tick. A wait state must still be there after it,
  // since nothing was delivered, and is ticked again.
  if (!c.waits) return;
  ASSERT_EQ(f.EngineState, c.state);  // no reply yet
  StatusForm->Label3.SetCaption("");
  Tick();
  EXPECT_EQ(StatusForm->Label3.Caption(), c.text);
}

// The states come in pairs, an odd one that sends and the even one after it that waits for the
// reply.
INSTANTIATE_TEST_SUITE_P(
    Status, Action,
    ::testing::Values(ActionCase{"RequestId", 301, false, "Requesting Timer id"},
                      ActionCase{"WaitId", 302, true, "Waiting for ID"},
                      ActionCase{"RequestTimeStatus", 303, false, "Requesting Time/Status"},
                      ActionCase{"WaitTimeStatus", 304, true, "Waiting for Time/Status"},
                      ActionCase{"RequestParameter", 305, false, "Requesting Parameter Data"},
                      ActionCase{"WaitParameter", 306, true, "Waiting for Parameter Data"},
                      ActionCase{"SendSession", 307, false, "Sending Session Command"},
                      ActionCase{"WaitSession", 308, true, "Waiting for Response"},
                      ActionCase{"SendParameter", 309, false, "Sending Parameter Data"},
                      ActionCase{"WaitParameterWritten", 310, true, "Waiting for Response"}),
    [](const auto& info) { return std::string(info.param.name); });

// `edit` is the text of Edit1 before the reply and `edit_after` the text once the poll has read
// it. They differ where the text gives no usable bound and the default is written back.
struct BoundCase {
  const char* name;
  const char* edit;
  int32_t param_no;  // the parameter whose reply comes
  int32_t next_param_no;
  const char* edit_after;
};
void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class Bound : public DirectModeTest, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(Bound, ParameterReplyStepsToTheNextParameter) {
  const BoundCase& c = GetParam();
  TTimerForm& f = *TimerForm;
  f.DirectBed = 1;
  // With no request pending the poll goes on to 303. Otherwise it would branch to a sending state
  // and the last check would fail.
  f.DirectSessionRequest = f.DirectChangeNo = drNone;
  f.DirectParamNo = c.param_no;
  VeltoDirect->Edit1.SetText(c.edit);
  f.EngineState = esDirectPoll;
  line_->Deliver(TimerReply(7, 0, 1));
  Tick();
  // The reply bytes 7 and 1 give 7 + 1 * 256 = 263, stored under the number that was asked for
  // before that number steps on.
  EXPECT_EQ(f.DirectParams[c.param_no], 263);
  EXPECT_EQ(f.DirectParamNo, c.next_param_no);
  EXPECT_EQ(VeltoDirect->Edit1.Text(), c.edit_after);
  EXPECT_EQ(f.EngineState, 303);
}

// Bounds from 1 to 63 are kept; anything else becomes 25. Only the low sixteen bits count, without
// a sign: "65536" turns into 0 and "-1" into 65535, and both give the default. The next number is
// the current one plus one, or 0 once that would pass the bound: 62 goes to 63 and 63 to 0 under a
// bound of 63, and 10 goes to 0 under a bound of 3.
INSTANTIATE_TEST_SUITE_P(
    Edit1, Bound,
    ::testing::Values(BoundCase{"BelowTheBound", "25", 5, 6, "25"},
                      BoundCase{"AtTheBoundWraps", "25", 25, 0, "25"},
                      BoundCase{"ZeroGivesTheDefault", "0", 5, 6, "25"},
                      BoundCase{"AboveSixtyThreeGivesTheDefault", "64", 25, 0, "25"},
                      BoundCase{"NotANumberGivesTheDefault", "abc", 5, 6, "25"},
                      BoundCase{"NegativeIsHugeAsUnsigned", "-1", 5, 6, "25"},
                      BoundCase{"LowSixteenBitsOnly", "65536", 5, 6, "25"},
                      BoundCase{"SixtyThreeReadsTheLast", "63", 62, 63, "63"},
                      BoundCase{"SixtyThreeWrapsAfterIt", "63", 63, 0, "63"},
                      BoundCase{"LoweredBelowTheCurrentRestarts", "3", 10, 0, "3"}),
    [](const auto& info) { return std::string(info.param.name); });

// drNone marks an empty `session` or `change_no`. Zero can't do so for a change, because parameter
// 0 is a valid target.
struct RequestCase {
  const char* name;
  int32_t session;
  int32_t change_no;
  uint8_t close;
  int32_t next;
};
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class Requests : public DirectModeTest, public ::testing::WithParamInterface<RequestCase> {};

// One request per poll; the losers stay pending.
TEST_P(Requests, PollServesTheStrongest) {
  const RequestCase& c = GetParam();
  TTimerForm& f = *TimerForm;
  f.DirectBed = 1;
  f.DirectSessionRequest = c.session;
  f.DirectChangeNo = c.change_no;
  f.CloseRequest = c.close;
  f.EngineState = esDirectPoll;
  line_->Deliver(TimerReply(0, 0, 0));
  Tick();
  EXPECT_EQ(f.EngineState, c.next);
  // The poll only chooses the next state. Both requests keep their values, the chosen one
  // included, so the sending state can still read them.
  EXPECT_EQ(f.DirectSessionRequest, c.session);
  EXPECT_EQ(f.DirectChangeNo, c.change_no);
}

// The order of strength is close, session, parameter change, and then plain polling. The close
// case has all three pending at once.
INSTANTIATE_TEST_SUITE_P(Pending, Requests,
                         ::testing::Values(RequestCase{"NoneGoesOnPolling", drNone, drNone, 0, 303},
                                           RequestCase{"ParameterChange", drNone, 7, 0, 309},
                                           RequestCase{"ChangeOfParameterZero", drNone, 0, 0, 309},
                                           RequestCase{"Stop", drStop, drNone, 0, 307},
                                           RequestCase{"SessionBeatsChange", 10, 7, 0, 307},
                                           RequestCase{"CloseBeatsBoth", 10, 7, 1, esClose}),
                         [](const auto& info) { return std::string(info.param.name); });

// The session goes first, the change at the next poll; the operands are bytes.
TEST_F(DirectMode, SessionAndChangePendingTogetherGoOutOneAfterTheOther) {
  sim::Simulator& s = Connect(DirectTimers());
  TTimerForm& f = *TimerForm;
  StartToFirstPoll();
  SetupForm->StartMode = 1;
  SetupForm->Delay = 3;
  // Frames heard so far are counted, so that only those sent after the requests are compared.
  const size_t before = Heard().size();
  f.DirectSessionRequest = 12;
  // Only two bytes travel. 70000 less 65536 is 4464, or 0x1170, sent as low byte 112 and high byte
  // 17 on either side of the parameter number.
  f.DirectChangeValue = 70000;  // 0x11170
  f.DirectChangeNo = 7;
  ASSERT_TRUE(RunUntil([] { return TimerForm->DirectChangeNo == drNone; }));

  const std::vector<std::string> all = Heard();
  const std::vector<std::string> sent(all.begin() + before, all.end());
  // The poll for parameter 1 is answered before the session goes out with its minutes, start mode
  // and delay. Another full cycle, reading parameter 2, comes before the change, so a request
  // waits for the reply of the poll in progress.
  EXPECT_EQ(sent, (std::vector<std::string>{"1 1 0 0 0", "5 1 0 1 0", "2 1 12 1 3", "1 1 0 0 0",
                                            "5 1 0 2 0", "6 1 112 7 17"}));
  EXPECT_EQ(s.Timer(1).SessionMinutes(), 12);
  EXPECT_EQ(s.Timer(1).params[7], 0x1170);
  EXPECT_EQ(f.DirectSessionRequest, drNone);
  EXPECT_EQ(f.DirectParamNo, 0);  // a change restarts the reading
  EXPECT_EQ(f.EngineState, 303);
}

TEST_F(DirectMode, StopSendsZeroOneZeroWhateverTheSettings) {
  sim::Simulator& s = Connect(DirectTimers());
  TTimerForm& f = *TimerForm;
  StartToFirstPoll();
  f.DirectSessionRequest = 10;
  // DirectSessionRequest returns to drNone once the command has been dealt with, so the loop ends
  // with the session running and the stop can be asked for.
  ASSERT_TRUE(RunUntil([] { return TimerForm->DirectSessionRequest == drNone; }));
  ASSERT_EQ(s.Timer(1).Sessions(), 1);
  const int32_t next_param = f.DirectParamNo;
  SetupForm->StartMode = 2;
  SetupForm->Delay = 5;
  f.DirectSessionRequest = drStop;
  ASSERT_TRUE(RunUntil([] { return TimerForm->DirectSessionRequest == drNone; }));

  // The settings of 2 and 5 don't appear: a stop carries zero minutes, a start mode of 1 and no
  // delay.
  EXPECT_EQ(Heard().back(), "2 1 0 1 0");
  EXPECT_EQ(s.Timer(1).Status(s.Now()), sim::kStReady);
  // The stop is served by a poll whose own reply moves the number on by one. The command itself
  // adds nothing and resets nothing.
  EXPECT_EQ(f.DirectParamNo, next_param + 1);  // a session command does not restart it
}

TEST_F(DirectMode, CloseRequestEndsTheLinkAtTheNextPollWithoutABox) {
  Connect(DirectTimers());
  TTimerForm& f = *TimerForm;
  StartToFirstPoll();
  // Left pending to show that the close wins: the frames below hold the rest of the cycle and no
  // session command.
  f.DirectSessionRequest = 10;
  VeltoDirect->Close();  // the operator closes the window: FormHide asks for the close
  ASSERT_EQ(f.CloseRequest, 1);
  const size_t before = Heard().size();
  ASSERT_TRUE(RunUntil([] { return TimerForm->EngineState == esIdle; }));

  const std::vector<std::string> all = Heard();
  EXPECT_EQ(std::vector<std::string>(all.begin() + before, all.end()),
            (std::vector<std::string>{"1 1 0 0 0", "5 1 0 1 0"}));
  // An end that the operator asked for shows no message, unlike the lost connection in the last
  // test.
  EXPECT_TRUE(Application->Boxes.empty());
  EXPECT_FALSE(StatusForm->IsVisible());
  EXPECT_FALSE(f.Timer1.Enabled());
}

// A reply of the old bed that was already awaited is stored under its number.
TEST_F(DirectMode, BedChangeClearsTheValuesAndAddressesTheNewBed) {
  sim::Simulator& s = Connect(DirectTimers());
  TTimerForm& f = *TimerForm;
  StartToFirstPoll();
  // Given a value by hand, so that the zero after the bed change must come from the clearing.
  f.DirectParams[0] = 1000;
  // Stops with the request for bed 1 already sent and its reply still to be read, which is the
  // moment the bed change has to cope with.
  ASSERT_TRUE(RunUntil([] { return TimerForm->EngineState == esDirectPoll; }));
  const int32_t awaited = f.DirectParamNo;
  VeltoDirect->UpDown1.Click(true);
  EXPECT_EQ(f.DirectBed, 2);
  EXPECT_EQ(f.DirectParams[0], 0);
  ASSERT_TRUE(RunToNextCycle());
  // Parameter 1 is the awaited one here. It gets 1001, the value of bed 1, although bed 2 is
  // already chosen. The following cycle asks bed 2 for parameter 2 and stores 2002, so the change
  // of bed does not restart the numbering.
  EXPECT_EQ(f.DirectParams[awaited], 1000 + awaited);
  ASSERT_TRUE(RunToNextCycle());
  EXPECT_EQ(Heard().back(), Format("5 2 0 %d 0", awaited + 1));
  EXPECT_EQ(f.DirectParams[awaited + 1], 2000 + awaited + 1);
  EXPECT_EQ(f.DirectType, 37);  // the id is not read again
  (void)s;
}

TEST_F(DirectMode, BadSumIsCountedAndTheSameParameterAskedAgain) {
  TTimerForm& f = *TimerForm;
  f.DirectBed = 1;
  f.DirectParamNo = 4;
  // A value that the reply can't produce. It must survive the bad reply, which shows that the sum
  // is checked before anything is stored.
  f.DirectParams[4] = 99;
  f.RetryCount = 0;
  f.EngineState = esDirectPoll;
  std::vector<uint8_t> bad = TimerReply(1, 0, 0);
  // One flipped bit spoils the sum and leaves the answer bytes as they were, so the sum is the
  // only reason to refuse the reply.
  bad[kTimerSumOffset] ^= 0x01;
  line_->Deliver(bad);
  Tick();

  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(Log().front(), "Comms Retry       csum 306");
  EXPECT_EQ(f.DirectParams[4], 99);
  EXPECT_EQ(f.RetryCount, 1);
  // The failure leads back to the sending state with DirectParamNo unchanged, so the next tick
  // repeats the request for parameter 4.
  ASSERT_EQ(f.EngineState, 305);
  // Emptied so that the eight bytes checked next are the repeated request alone. Byte 2 holds the
  // command and byte 5 the parameter number.
  line_->ClearWritten();
  Tick();
  ASSERT_EQ(line_->Written.size(), 8u);
  EXPECT_EQ(line_->Written[2], tcReadParam);
  EXPECT_EQ(line_->Written[5], 4);

  line_->Deliver(TimerReply(1, 0, 0));
  Tick();
  EXPECT_EQ(f.DirectParams[4], 1);
  // A good reply sets the count back to zero, so failures add up only while they follow one
  // another.
  EXPECT_EQ(f.RetryCount, 0);
}

TEST_F(DirectMode, FailureWhileCloseRequestedEndsThroughLinkLost) {
  TTimerForm& f = *TimerForm;
  f.DirectBed = 1;
  f.RetryCount = 0;
  // With a close pending, the first failure already ends the link. The same kind of failure
  // without one is only counted and retried, as in the test before.
  f.CloseRequest = 1;
  f.EngineState = 304;
  std::vector<uint8_t> bad = TimerReply(0, 0, 0);
  bad[kTimerSumOffset] ^= 0xFF;
  line_->Deliver(bad);
  Tick();
  EXPECT_EQ(f.EngineState, esLinkLost);
}

TEST_F(DirectMode, TimerThatNeverAnswersEndsTheLinkAfterNineTimeouts) {
  sim::SimConfig config = DirectTimers();
  // Bed 1 is absent from the bus, so its id request is heard but never answered.
  config.timers[1].present = false;
  Connect(config);
  TTimerForm& f = *TimerForm;
  f.Timer1.SetEnabled(true);
  f.EngineState = esDirectStart;
  ASSERT_TRUE(RunUntil([] { return TimerForm->EngineState == esIdle; }, 1200));

  EXPECT_EQ(LogCount("Comms Retry    timeout 302"), 9);
  EXPECT_EQ(Log().size(), 9u);
  // Each timeout belongs to one id request, nine of each. Without an id the engine does not get to
  // 303, so no time or parameter request appears.
  EXPECT_EQ(Heard(), std::vector<std::string>(9, "0 1 0 0 0"));  // the poll never starts
  ASSERT_EQ(Application->Boxes.size(), 1u);
  EXPECT_EQ(Application->Boxes[0].Text, "Lost Connection");
  EXPECT_FALSE(VeltoDirect->IsVisible());
}

}  // namespace
