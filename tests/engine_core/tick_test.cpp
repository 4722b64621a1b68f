// The tick, the reply wait and the failure rule, ticked by hand on an in-memory line.
#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/protocol.h"
#include "engine/step_table.h"
#include "engine_fixture.h"
#include "platform/text/exceptions.h"
#include "windows/status_form.h"

namespace {

// Test-only states, numbered far from the engine's own.
constexpr int32_t tsSend = 9000;  // sends a memory request, then waits in tsWait
// CommsRetry steps back by one state number, so the waiting state has to sit directly after its
// sender: a failure in 9001 resumes at 9000 and sends again.
constexpr int32_t tsWait = 9001;  // waits for the 264-byte reply and checks its CRC
constexpr int32_t tsDone = 9002;  // no step
// Calls WaitForReply and ignores its result, so a tick in this state changes nothing beyond what
// that call does.
constexpr int32_t tsWaitOnly = 9010;
constexpr int32_t tsFirst = 9020, tsSecond = 9021;
constexpr int32_t tsFail = 9030, tsAfterFail = 9031;

// The steps capture nothing, so they report through these counters, which outlive a single test
// and are zeroed in SetUp.
int replies = 0, first_runs = 0, second_runs = 0;

void SendStep(TTimerForm& f) {
  // The address goes out as two arguments, low byte first and then high byte.
  f.SendMemoryRequest(0, 0, addrMgrInfo & 0xFF, addrMgrInfo >> 8, 0);
  f.EngineState = tsWait;
}

void WaitStep(TTimerForm& f) {
  // False covers both a reply still incomplete and a silent timeout. On a timeout WaitForReply has
  // already logged the failure and moved the state, so this return must leave EngineState alone.
  if (!f.WaitForReply(kMemoryReplyLength)) return;
  if (!MemoryReplyValid(f.IoBuffer)) {
    f.CommsRetry("crc");
    return;
  }
  ++replies;
  // This reset is what makes the failure limit count failures in a row. It also clears the failure
  // counted by a timeout on the very tick that completes the reply.
  f.RetryCount = 0;
  // After a timeout with the whole reply present, the state already points back at tsSend; this
  // assignment overrides it, so the request is not sent again.
  f.EngineState = tsDone;
}

// tsDone and tsAfterFail have no entry, so the engine rests there until a test sets another state.
const TEngineSteps kTestSteps{
    {tsSend, &SendStep},
    {tsWait, &WaitStep},
    {tsWaitOnly, [](TTimerForm& f) { f.WaitForReply(kMemoryReplyLength); }},
    {tsFirst,
     [](TTimerForm& f) {
       ++first_runs;
       f.EngineState = tsSecond;
     }},
    {tsSecond, [](TTimerForm&) { ++second_runs; }},
    {tsFail,
     [](TTimerForm& f) {
       // Set before the throw, so the test can tell a state that is kept from one that is rolled
       // back.
       f.EngineState = tsAfterFail;
       throw Exception("Device went away");
     }},
};

std::vector<uint8_t> GoodReply() {
  std::vector<uint8_t> reply(kMemoryReplyLength);
  // The cast keeps the low byte: i = 37 gives 259, stored as 3.
  for (int i = 0; i < 262; ++i) reply[i] = static_cast<uint8_t>(i * 7);
  // The CRC covers bytes 0 to 260. Byte 261 is filled but lies outside it, and the CRC follows low
  // byte first in 262 and 263.
  const uint16_t crc = Crc16(reply.data(), 261);
  reply[262] = crc & 0xFF;
  reply[263] = crc >> 8;
  return reply;
}

// The reason is right-aligned to end in a fixed column and the state number is padded to at least
// three, so a four-digit state simply runs wider.
const std::string kTimeoutLine = "Comms Retry    timeout 9001";

class EngineTick : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    replies = first_runs = second_runs = 0;
  }
  // One request that nobody answers: the send tick and 102 waiting ticks.
  void SilentRound() {
    ASSERT_EQ(f->EngineState, tsSend);
    // The 102nd waiting tick times out and steps back to tsSend, so rounds can be chained, except
    // after the ninth failure in a row, which ends in esLinkLost.
    Tick(1 + 102);
  }
  void AnsweredRound() {
    ASSERT_EQ(f->EngineState, tsSend);
    Tick();
    line->Deliver(GoodReply());
    Tick();
    ASSERT_EQ(f->EngineState, tsDone);
    // tsDone has no step to leave it, so the state is put back by hand for the next round.
    f->EngineState = tsSend;
  }
};

TEST_F(EngineTick, AReplyIsAcceptedUpToThe101stWaitingTickAndReadAfterATimeoutOnThe102nd) {
  struct Case {
    const char* name;
    int complete_on;  // waiting tick on which the last byte is there
    bool timeout;
  };
  const Case cases[] = {
      {"complete on the first waiting tick", 1, false},
      {"complete on the 101st waiting tick", 101, false},
      {"complete on the 102nd waiting tick", 102, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Attach(AttachMemoryDevice(f->ApdComPort1));
    replies = 0;
    f->EngineState = tsSend;
    Tick();
    const std::vector<uint8_t> reply = GoodReply();
    // With 263 of 264 bytes present the wait has to go on, so the tick that sees the last byte is
    // exactly the one the case names.
    line->Deliver(std::vector<uint8_t>(reply.begin(), reply.end() - 1));
    // Runs complete_on - 1 ticks. For 102 that is 101 ticks still in tsWait, and the Tick after
    // the loop is the 102nd.
    for (int t = 1; t < c.complete_on; ++t) {
      Tick();
      ASSERT_EQ(f->EngineState, tsWait) << "waiting tick " << t;
    }
    line->Deliver(std::vector<uint8_t>{reply.back()});
    Tick();
    EXPECT_EQ(replies, 1);
    EXPECT_EQ(f->EngineState, tsDone);
    EXPECT_EQ(f->RetryCount, 0);
    EXPECT_EQ(std::memcmp(f->IoBuffer, reply.data(), reply.size()), 0);
    // In the last case the timeout is logged although the same tick accepts the reply, which is
    // why the retry count above is still 0.
    EXPECT_EQ(Log(),
              c.timeout ? std::vector<std::string>{kTimeoutLine} : std::vector<std::string>{});
  }
}

TEST_F(EngineTick, NineSilentRoundsEndTheLinkWithNineRetryLinesOnTop) {
  ManagerForm->ListBox1.Add("earlier line");
  f->EngineState = tsSend;
  int ticks = 0;
  // The bound only keeps a broken engine from looping for good; the expected end comes after 927
  // ticks.
  while (f->EngineState != esLinkLost && ticks < 2000) {
    Tick();
    ++ticks;
  }
  EXPECT_EQ(ticks, 9 * 103) << "nine rounds of one send tick and 102 waiting ticks";
  EXPECT_EQ(line->Written.size(), 9u * kShortFrameLength) << "the request went out nine times";
  EXPECT_EQ(f->RetryCount, 9);
  // New lines go in at the top of the list, so the line added before the run ends up last.
  std::vector<std::string> expected(9, kTimeoutLine);
  expected.push_back("earlier line");
  EXPECT_EQ(Log(), expected);
}

TEST_F(EngineTick, AGoodReplyRestartsTheFailureCount) {
  f->EngineState = tsSend;
  for (int i = 0; i < 8; ++i) SilentRound();
  AnsweredRound();
  for (int i = 0; i < 8; ++i) SilentRound();
  EXPECT_EQ(f->EngineState, tsSend) << "sixteen failures, never nine in a row";
  EXPECT_EQ(f->RetryCount, 8);
  // The seventeenth failure overall, but the ninth since the good reply.
  SilentRound();
  EXPECT_EQ(f->EngineState, esLinkLost);
}

TEST_F(EngineTick, AFailureWhileACloseIsRequestedEndsTheLinkAtOnce) {
  struct Case {
    const char* name;
    bool answer_with_bad_crc;
  };
  for (const Case& c : {Case{"timeout", false}, Case{"bad crc", true}}) {
    SCOPED_TRACE(c.name);
    Attach(AttachMemoryDevice(f->ApdComPort1));
    f->CloseRequest = 1;
    f->EngineState = tsSend;
    Tick();
    if (c.answer_with_bad_crc) {
      std::vector<uint8_t> reply = GoodReply();
      // Swapping the two CRC bytes spoils the check while the length stays right. It relies on the
      // two bytes being different.
      std::swap(reply[262], reply[263]);
      line->Deliver(reply);
      Tick();
    } else {
      Tick(102);
    }
    EXPECT_EQ(f->EngineState, esLinkLost);
    EXPECT_EQ(f->RetryCount, 1);
    EXPECT_EQ(Log().size(), 1u);
  }
}

TEST_F(EngineTick, CommsRetryLogsStepsBackAndCounts) {
  struct Case {
    const char* name;
    const char* reason;
    int32_t state;
    // The limit is tested on the count after this failure: 7 becomes 8 and retries, 8 becomes 9
    // and ends the link.
    int32_t retries_before;
    uint8_t close_request;
    int32_t state_after;
    const char* line;
  };
  const Case cases[] = {
      {"first failure steps back to the sender", "crc", 101, 0, 0, 100,
       "Comms Retry        crc 101"},
      {"eighth failure in a row still retries", "timeout", 113, 7, 0, 112,
       "Comms Retry    timeout 113"},
      {"ninth failure in a row ends the link", "csum", 302, 8, 0, esLinkLost,
       "Comms Retry       csum 302"},
      {"close request ends the link on the first failure", "version", 101, 0, 1, esLinkLost,
       "Comms Retry    version 101"},
      {"short state number padded to three columns", "csum", 5, 0, 0, 4,
       "Comms Retry       csum   5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Attach(AttachMemoryDevice(f->ApdComPort1));
    line->Deliver(std::vector<uint8_t>(20, 0x55));
    f->EngineState = c.state;
    f->RetryCount = c.retries_before;
    f->CloseRequest = c.close_request;
    // An arbitrary count that is neither zero nor a limit, so a restarted wait would show.
    f->WaitTicks = 57;
    f->CommsRetry(c.reason);
    EXPECT_EQ(f->EngineState, c.state_after);
    EXPECT_EQ(f->RetryCount, c.retries_before + 1);
    EXPECT_EQ(Log(), std::vector<std::string>{c.line});
    EXPECT_EQ(f->WaitTicks, 57) << "the wait is not restarted";
    EXPECT_EQ(f->ApdComPort1.GetInBuffUsed(), 20) << "the buffers are not emptied";
  }
}

// The engine's data as bytes, with the reply area and the wait count blanked.
std::vector<uint8_t> DataBesidesTheRead(const TTimerForm& f) {
  // Compares the object's memory from SendingSlot to PlaybackDone, so it depends on the
  // declaration order of the fields. The + 1 follows the cast and therefore adds one byte, not one
  // field.
  const auto* begin = reinterpret_cast<const uint8_t*>(&f.SendingSlot);
  const auto* end = reinterpret_cast<const uint8_t*>(&f.PlaybackDone) + 1;
  std::vector<uint8_t> bytes(begin, end);
  const auto blank = [&](const void* field, size_t size) {
    // The field's offset is its distance from begin, so a blanked field must lie inside the copied
    // range or the fill would write outside the vector.
    std::fill_n(bytes.begin() + (static_cast<const uint8_t*>(field) - begin), size, 0);
  };
  blank(f.IoBuffer, sizeof f.IoBuffer);
  blank(&f.WaitTicks, sizeof f.WaitTicks);
  return bytes;
}

TEST_F(EngineTick, AFloodReadsFourHundredBytesAndTheNextSendDiscardsTheRest) {
  std::vector<uint8_t> flood(1024);
  // A period of 251 instead of 256 makes a read displaced by 256 bytes visible in the comparison.
  for (size_t i = 0; i < flood.size(); ++i) flood[i] = static_cast<uint8_t>(i % 251);
  line->Deliver(flood);
  f->EngineState = tsWaitOnly;
  f->WaitTicks = 5;
  // Taken after the state and the wait count are set, so any difference later comes from
  // WaitForReply alone.
  const std::vector<uint8_t> before = DataBesidesTheRead(*f);

  EXPECT_TRUE(f->WaitForReply(kMemoryReplyLength));
  EXPECT_EQ(std::memcmp(f->IoBuffer, flood.data(), kIoBufferSize), 0);
  // The wait is counted even on a call that finds the reply complete.
  EXPECT_EQ(f->WaitTicks, 6);
  EXPECT_EQ(DataBesidesTheRead(*f), before) << "no engine field beyond IoBuffer changed";
  EXPECT_EQ(f->ApdComPort1.GetInBuffUsed(), 1024 - kIoBufferSize);

  f->SendMemoryRequest(0, 0, 0x01, 0xB0, 0);
  EXPECT_EQ(f->ApdComPort1.GetInBuffUsed(), 0);
}

TEST_F(EngineTick, TheStateLabelShowsTheStateAboutToRunAndOneStepRunsPerTick) {
  f->EngineState = tsFirst;
  Tick();
  // The label is written before the step runs, so it still shows 9020 although the step has
  // already moved the state to 9021.
  EXPECT_EQ(StatusForm->Label10.Caption(), "9020");
  EXPECT_EQ(first_runs, 1);
  EXPECT_EQ(second_runs, 0) << "the new state's step waits for the next tick";
  Tick();
  EXPECT_EQ(StatusForm->Label10.Caption(), "9021");
  EXPECT_EQ(second_runs, 1);

  f->EngineState = 3;  // waiting for the call: no step
  Tick();
  EXPECT_EQ(StatusForm->Label10.Caption(), "3");
  EXPECT_EQ(f->EngineState, 3);
  EXPECT_EQ(first_runs + second_runs, 2);
}

TEST_F(EngineTick, WhileThePortIsOpenTheTickShowsTheBuffersAndRefreshesEvery11thTick) {
  TStringGrid& grid = ManagerForm->StringGrid1;
  f->EngineState = 3;
  f->TypeLimit = btLimit;
  // With no type for bed 1, a refresh writes dashes over the marker, which makes the refresh
  // visible.
  f->BedType[1] = btNone;
  line->out_used = 5;
  line->Deliver(std::vector<uint8_t>{1, 2, 3});
  grid.SetCell(3, 1, "marker");
  Tick(10);
  EXPECT_TRUE(StatusForm->TXLight1.Lit());
  EXPECT_TRUE(StatusForm->RXLight1.Lit());
  EXPECT_EQ(StatusForm->Label8.Caption(), "5");
  EXPECT_EQ(StatusForm->Label9.Caption(), "3");
  EXPECT_EQ(grid.Cells(3, 1), "marker") << "no refresh before the 11th tick";
  EXPECT_EQ(f->RefreshTicks, 10);
  Tick();
  EXPECT_EQ(grid.Cells(3, 1), "  ----");
  EXPECT_EQ(f->RefreshTicks, 0);

  line->out_used = 0;
  f->ApdComPort1.FlushInBuffer();
  Tick();
  EXPECT_FALSE(StatusForm->TXLight1.Lit());
  EXPECT_FALSE(StatusForm->RXLight1.Lit());
  EXPECT_EQ(StatusForm->Label8.Caption(), "0");
  EXPECT_EQ(StatusForm->Label9.Caption(), "0");
}

TEST_F(EngineTick, WhileThePortIsClosedTheLightsCountsAndGridAreUntouched) {
  TStringGrid& grid = ManagerForm->StringGrid1;
  f->ApdComPort1.SetOpen(false);
  f->EngineState = 3;
  // One tick short of a refresh: if the closed port did not hold the count, the first of the
  // twenty ticks would overwrite the marker.
  f->RefreshTicks = 10;
  // The lights and captions get values that the empty buffers would not produce, so any update
  // would show.
  StatusForm->TXLight1.SetLit(true);
  StatusForm->RXLight1.SetLit(false);
  StatusForm->Label8.SetCaption("17");
  StatusForm->Label9.SetCaption("4");
  grid.SetCell(3, 1, "marker");
  Tick(20);
  EXPECT_TRUE(StatusForm->TXLight1.Lit());
  EXPECT_FALSE(StatusForm->RXLight1.Lit());
  EXPECT_EQ(StatusForm->Label8.Caption(), "17");
  EXPECT_EQ(StatusForm->Label9.Caption(), "4");
  EXPECT_EQ(grid.Cells(3, 1), "marker");
  EXPECT_EQ(f->RefreshTicks, 10);
  EXPECT_EQ(StatusForm->Label10.Caption(), "3") << "the state label is written all the same";
}

// A line whose output count fails, as a device that went away might.
class FailingCountDevice : public MemoryComDevice {
 public:
  // The tick asks for this count before it runs the step, so the exception is raised with no step
  // involved.
  int OutUsed() override { throw Exception("Device went away"); }
};

TEST_F(EngineTick, AFailureEscapingTheTickStopsTheEngineBeforeItsErrorBox) {
  struct Case {
    const char* name;
    bool in_the_preamble;
    int32_t state_after;
  };
  const Case cases[] = {
      {"a step fails after setting the next state", false, tsAfterFail},
      {"the port's count fails in the preamble", true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.in_the_preamble) {
      auto device = std::make_unique<FailingCountDevice>();
      // The plain pointer is taken before the move, since the unique_ptr is empty afterwards and
      // Attach still needs the device.
      MemoryComDevice* failing = device.get();
      f->ApdComPort1.SetDevice(std::move(device));
      Attach(failing);
      f->EngineState = 3;
    } else {
      Attach(AttachMemoryDevice(f->ApdComPort1));
      f->EngineState = tsFail;
    }
    // Starts as true, so the check below also fails if the box script never runs.
    bool timer_on_at_box = true;
    Application->BoxScript = [&](const TBoxRecord&) {
      timer_on_at_box = f->Timer1.Enabled();
      return IDOK;
    };
    // Ticks here are run by hand; the timer is switched on only so that its being switched off can
    // be observed.
    f->Timer1.SetEnabled(true);
    Tick();
    ASSERT_EQ(Application->Boxes.size(), 1u);
    EXPECT_EQ(Application->Boxes[0].Text, "Device went away");
    EXPECT_EQ(Application->Boxes[0].Caption, Application->Title());
    EXPECT_EQ(Application->Boxes[0].Flags, MB_OK | MB_ICONSTOP);
    EXPECT_FALSE(timer_on_at_box) << "no tick can run the failing step inside the box";
    EXPECT_FALSE(f->Timer1.Enabled());
    EXPECT_EQ(f->EngineState, c.state_after) << "the state set before the failure stays";
  }
}

}  // namespace
