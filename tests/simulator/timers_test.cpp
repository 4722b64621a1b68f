// The timer bus of direct mode.
#include <gtest/gtest.h>

#include "sim/simulator.h"
#include "simulator/sim_test_util.h"

namespace {

using namespace simtest;

// Fits timers 1, 9 and 64 and no others, so timer 2 can stand for a missing one. As the tests read
// them back, the numbers are type, version and maximum minutes, then the flag sent as bit 7 of the
// type byte: timer 9 is type 45, version 7, 30 minutes, flag set.
sim::SimConfig DirectConfig() {
  sim::SimConfig config;
  config.mode = sim::Mode::DirectTimers;
  config.ClearBeds();
  config.SetBeds(1, 1, {true, 10, 12, 20, 0});
  config.SetBeds(9, 9, {true, 45, 7, 30, 1});
  config.SetBeds(64, 64, {true, 3, 99, 60, 0});
  return config;
}

struct Answer {
  bool valid;
  uint8_t a, b, c;  // bytes 12, 13, 14
};

// No simulated time passes here, so the reply must be there at once. A wrong length is reported
// but does not stop the test: IoBuffer starts zeroed, so bytes 12 to 14 can still be read.
Answer Ask(sim::Simulator& s, const Bytes& frame) {
  const Bytes reply = Exchange(s, frame, 0);
  EXPECT_EQ(reply.size(), 16u);
  const IoBuffer io(reply);
  return {TimerReplyValid(io.bytes), io.bytes[12], io.bytes[13], io.bytes[14]};
}

TEST(SimTimers, AnswerTheFiveCommands) {
  sim::Simulator s(DirectConfig());
  Answer id = Ask(s, TimerFrame(tcTimerId, 9));
  EXPECT_TRUE(id.valid);
  EXPECT_EQ(id.a, 7) << "version";
  EXPECT_EQ(id.b & 0x7F, 45) << "type in bits 0-6";
  EXPECT_EQ(id.b & 0x80, 0x80) << "bit 7 set (facial unit), to be ignored";
  EXPECT_EQ(id.c, 30) << "max minutes";
  EXPECT_EQ(Ask(s, TimerFrame(tcTimerId, 64)).a, 99);

  Answer start = Ask(s, TimerFrame(tcSession, 1, 2, 1, 0));  // 2 minutes, lamps on, no delay
  EXPECT_TRUE(start.valid);
  // 120 s less 45 s leaves 75 s, which comes back as a = 1 and c = 15.
  s.Advance(45'000);
  Answer status = Ask(s, TimerFrame(tcTimeStatus, 1));
  EXPECT_TRUE(status.valid);
  EXPECT_EQ(status.b & 0x7F, sim::kStOn);
  EXPECT_EQ(status.b & 0x80, 0x80) << "lamps lit";
  EXPECT_EQ(status.a * 60 + status.c, 75) << "1 minute 15 seconds";
  // Zero minutes ends the session. The next check compares the whole byte, so the lamp bit must be
  // clear too.
  Ask(s, TimerFrame(tcSession, 1, 0, 1, 0));  // stop
  EXPECT_EQ(Ask(s, TimerFrame(tcTimeStatus, 1)).b, sim::kStReady);

  // The value travels low byte first, with the parameter number between its halves: 0x34 + 256 *
  // 0x12 = 0x1234.
  EXPECT_TRUE(Ask(s, TimerFrame(tcWriteParam, 1, 0x34, 6, 0x12)).valid);
  Answer param = Ask(s, TimerFrame(tcReadParam, 1, 0, 6, 0));
  EXPECT_TRUE(param.valid);
  EXPECT_EQ(param.a + 256 * param.c, 0x1234);
  Answer fresh = Ask(s, TimerFrame(tcReadParam, 64, 0, 3, 0));
  EXPECT_EQ(fresh.a + 256 * fresh.c, 64003) << "default: number * 1000 + parameter";
}

TEST(SimTimers, SumOfFFIsSentAsZero) {
  sim::SimConfig config = DirectConfig();
  sim::Simulator s(config);
  // The write's reply carries 06 01 F8 00 00 in bytes 10 to 14: they sum to 0xFF.
  const Bytes reply = Exchange(s, TimerFrame(tcWriteParam, 1, 0xF8, 0, 0), 0);
  // Asserted rather than expected, because the next line indexes byte 15.
  ASSERT_EQ(reply.size(), 16u);
  EXPECT_EQ(reply[15], 0x00);
  EXPECT_TRUE(TimerReplyValid(IoBuffer(reply).bytes));
}

TEST(SimTimers, SilentForAMissingTimerOrABadSum) {
  sim::Simulator s(DirectConfig());
  EXPECT_TRUE(Exchange(s, TimerFrame(tcTimerId, 2)).empty()) << "no timer 2";
  Bytes bad = TimerFrame(tcTimerId, 1);
  // One flipped bit in the last byte is enough to break the sum. The count of 1 below also shows
  // that the request to the missing timer 2 was not counted as a bad frame.
  bad[7] ^= 1;
  EXPECT_TRUE(Exchange(s, bad).empty());
  EXPECT_EQ(s.Timers().BadFrames(), 1);
  EXPECT_TRUE(Exchange(s, TimerFrame(3, 1)).empty()) << "not a timer command";
  // The same timer still answers after the ignored frames.
  EXPECT_EQ(Exchange(s, TimerFrame(tcTimerId, 1)).size(), 16u);
}

}  // namespace
