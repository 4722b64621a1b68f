// The simulated Manager: memory tables, commands, sessions in simulated time.
#include <gtest/gtest.h>

#include "sim/simulator.h"
#include "simulator/sim_test_util.h"

namespace {

using namespace simtest;

TEST(SimManager, AnswersEveryTableWithAGoodBlock) {
  sim::Simulator s;  // default rooms: 1-6 type 10 (room 2 facial), 7 type 18, 8 type 45
  const IoBuffer info = ReadTable(s, addrMgrInfo);
  // Versions are stored times 100: 850 is firmware 8.50, and 220 in the next word is application
  // 2.20.
  EXPECT_EQ(info.Word(0), 850);
  EXPECT_EQ(info.Word(2), 220);
  EXPECT_EQ(std::vector<uint8_t>(info.bytes, info.bytes + 6),
            (std::vector<uint8_t>{0x2A, 0x00, 0x00, 0x8F, 0xB7, 0x00}))
      << "header: the request's first six bytes";

  struct Case {
    const char* name;
    uint16_t address;
    int room;
    uint8_t value;
  } cases[] = {
      {"type of a bed", addrType, 1, 10},
      {"type of the intercom room", addrType, 7, 18},
      {"type of the IR bed", addrType, 8, 45},
      {"type of an empty room", addrType, 9, 201},
      {"type of room 64", addrType, 64, 201},
      {"max time", addrMaxTime, 3, 20},
      {"max time of an empty room", addrMaxTime, 9, 0},
      {"version", addrVersion, 4, 12},
      {"facial unit", addrFacial, 2, 1},
      {"no facial unit", addrFacial, 1, 0},
      {"status ready", addrStatus, 5, sim::kStReady},
  };
  for (const auto& c : cases) {
    // Rooms count from 1 and table bytes from 0, so room 9 is byte 8.
    EXPECT_EQ(ReadTable(s, c.address).Data(c.room - 1), c.value) << c.name;
  }
  const IoBuffer params = ReadTable(s, addrManagerParams);
  // Word takes a byte offset, hence 2 * i for the 16-bit value number i.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(params.Word(2 * i), 100 + i) << "parameter " << i;
  EXPECT_EQ(ReadTable(s, addrTime).Word(0), 0);
  // One read for the info table, eleven for the cases, one for the parameters and one for the
  // time.
  EXPECT_EQ(s.Manager().Reads().size(), 14u);
}

TEST(SimManager, SessionRunsThroughDelayOnFanAndDirty) {
  sim::SimConfig config;
  config.session.fan_seconds = 30;
  config.session.dirty_seconds = 40;
  sim::Simulator s(config);
  // The operands are room 3, 10 minutes, start mode 1 and a delay of 2 minutes. Exchange advances
  // by 0 ms, so the delay still has its full 120 seconds when it is first read.
  const Bytes answer = Exchange(s, Command(cmdStartSession, 3, 10, 1, 2, 0), 0);
  EXPECT_EQ(answer.size(), 3u);
  auto status = [&] { return ReadTable(s, addrStatus).Data(2); };
  // Two bytes per room: room 3 starts at byte 2 * (3 - 1) = 4.
  auto seconds = [&] { return ReadTable(s, addrTime).Word(4); };
  EXPECT_EQ(status(), sim::kStDelay);
  EXPECT_EQ(seconds(), 120);
  s.Advance(60'000);
  EXPECT_EQ(seconds(), 60);
  // 119.5 of the 120 seconds are now gone, and the half second left must show as 1.
  s.Advance(59'500);
  EXPECT_EQ(seconds(), 1) << "rounded up";
  s.Advance(500);
  // A phase ends just before its last instant, so at exactly 120 s the session is already on.
  EXPECT_EQ(status(), sim::kStOn);
  EXPECT_EQ(seconds(), 600);
  s.Advance(600'000);
  EXPECT_EQ(status(), sim::kStFan);
  s.Advance(30'000);
  EXPECT_EQ(status(), sim::kStDirty);
  s.Advance(40'000);
  EXPECT_EQ(status(), sim::kStReady);
  EXPECT_EQ(seconds(), 0);
}

// A shorter minute shortens the delay and the session, and only them.
TEST(SimManager, AShorterMinuteShortensTheDelayAndTheSession) {
  sim::SimConfig config;
  // With a minute of 2 seconds the delay of 2 lasts 4 s and the session of 10 lasts 20 s, while
  // the fan stays at 30 s.
  config.session.minute_ms = 2000;
  config.session.fan_seconds = 30;
  sim::Simulator s(config);
  Exchange(s, Command(cmdStartSession, 3, 10, 1, 2, 0), 0);
  auto status = [&] { return ReadTable(s, addrStatus).Data(2); };
  auto seconds = [&] { return ReadTable(s, addrTime).Word(4); };
  EXPECT_EQ(status(), sim::kStDelay);
  EXPECT_EQ(seconds(), 4) << "two minutes of two seconds";
  // One millisecond short of the 4 seconds, to pin the exact moment of the change.
  s.Advance(3'999);
  EXPECT_EQ(status(), sim::kStDelay);
  s.Advance(1);
  EXPECT_EQ(status(), sim::kStOn);
  EXPECT_EQ(seconds(), 20);
  s.Advance(20'000);
  EXPECT_EQ(status(), sim::kStFan);
  EXPECT_EQ(seconds(), 30) << "the cool-down keeps its seconds";
}

TEST(SimManager, ZeroMinutesCancelsAndWaitButtonPauses) {
  sim::Simulator s;
  // Here the third operand carries the start mode in the same byte as the option flags, and
  // Options() below must return the flags without the mode. With no delay the pause is the first
  // phase, so it shows at once.
  Exchange(s, Command(cmdStartSessionOptions, 4, 15, 2 | optHasMinutes | optRed, 0, 0), 0);
  EXPECT_EQ(ReadTable(s, addrStatus).Data(3), sim::kStPause) << "start mode 2 waits";
  EXPECT_EQ(s.Timer(4).Options(), optHasMinutes | optRed);
  // No simulated time has passed since the start, so the pause shrinks to zero length and the
  // session is on at the same instant.
  s.Timer(4).PressButton(s.Now());
  EXPECT_EQ(ReadTable(s, addrStatus).Data(3), sim::kStOn);
  // Zero minutes is the cancel request; it clears the running session without going through fan or
  // dirty.
  Exchange(s, Command(cmdStartSession, 4, 0, 0, 0, 0), 0);
  EXPECT_EQ(ReadTable(s, addrStatus).Data(3), sim::kStReady);
  Exchange(s, Command(cmdStartSession, 20, 10, 1, 0, 0), 0);
  EXPECT_EQ(ReadTable(s, addrStatus).Data(19), sim::kStReady) << "no bed in room 20";
}

TEST(SimManager, RescanShowsScanThenTheNewRoomSet) {
  sim::SimConfig config;
  config.manager.scan_ms = 3000;
  sim::Simulator s(config);
  // This changes the timer itself and not what the Manager knows: its type table keeps 201 for
  // room 9 until a rescan has finished.
  s.Timer(9).spec = {true, 33, 14, 25, 0};  // a timer fitted since the last scan
  EXPECT_EQ(ReadTable(s, addrType).Data(8), 201);
  EXPECT_EQ(Exchange(s, Command(cmdRescanTimers), 0).size(), 3u);
  EXPECT_EQ(ReadTable(s, addrStatus).Data(0), sim::kStScan);
  // The scan takes 3000 ms, so the old room set must hold at 2999 and the new one appear with the
  // next millisecond.
  s.Advance(2999);
  EXPECT_EQ(ReadTable(s, addrType).Data(8), 201) << "still scanning";
  s.Advance(1);
  EXPECT_EQ(ReadTable(s, addrType).Data(8), 33);
  EXPECT_EQ(ReadTable(s, addrStatus).Data(0), sim::kStReady);
  EXPECT_EQ(ReadTable(s, addrMaxTime).Data(8), 25);
  EXPECT_EQ(s.Manager().Rescans(), 1);
  Exchange(s, Command(cmdAutoAddress), 0);
  EXPECT_EQ(s.Manager().AutoAddresses(), 1);
  // Auto-addressing puts the rooms in the scan state as well, room 9 now among them.
  EXPECT_EQ(ReadTable(s, addrStatus).Data(8), sim::kStScan);
}

TEST(SimManager, ManagerParameterChange) {
  sim::Simulator s;
  // The high byte comes first: 1 * 256 + 44 = 300, stored for parameter 5 at byte offset 10.
  Exchange(s, Command(cmdSetManagerParam, 5, 1, 44), 0);  // 300: high byte in Op2
  EXPECT_EQ(ReadTable(s, addrManagerParams).Word(10), 300);
  EXPECT_EQ(s.Manager().Param(5), 300);
}

TEST(SimManager, BedParameterGatherIsBusyForTheConfiguredPolls) {
  sim::SimConfig config;
  config.manager.gather_busy_polls = 3;
  sim::Simulator s(config);
  // Bed 2, parameter 7, value 0x1234. Unlike the Manager's own parameters, the low byte comes
  // first and the high byte follows the parameter number.
  Exchange(s, Command(cmdSetBedParam, 2, 0x34, 7, 0x12), 0);
  Exchange(s, Command(cmdRequestBedParam, 7), 0);
  // Busy is counted in reads of the ready table and not in time, since ReadTable advances the
  // clock by 0 ms. Three reads are busy and the fourth is ready; an extra read in between would
  // shift the count.
  for (int poll = 0; poll < 3; ++poll) {
    EXPECT_NE(ReadTable(s, addrReady).Data(0), kReadyByte) << "busy poll " << poll;
  }
  EXPECT_EQ(ReadTable(s, addrReady).Data(0), kReadyByte);
  const IoBuffer data = ReadTable(s, addrBedParamData);
  EXPECT_EQ(data.Word(2 * (2 - 1)), 0x1234) << "the value set by cmdSetBedParam";
  EXPECT_EQ(data.Word(2 * (1 - 1)), 1007) << "bed 1, parameter 7: 1000 + 7";
  EXPECT_EQ(data.Word(2 * (8 - 1)), 8007);
  EXPECT_EQ(data.Word(2 * (9 - 1)), 0) << "no bed in room 9";
  EXPECT_EQ(s.Manager().Gathers(), 1);
}

TEST(SimManager, StaysBusyWhenAskedTo) {
  sim::Simulator s;
  // A negative count never runs out. The test can only sample that, with 50 reads.
  s.Manager().SetGatherBusyPolls(-1);
  Exchange(s, Command(cmdRequestBedParam, 1), 0);
  for (int poll = 0; poll < 50; ++poll) ASSERT_NE(ReadTable(s, addrReady).Data(0), kReadyByte);
}

TEST(SimManager, IntercomRememberedPerRoom) {
  sim::Simulator s;
  Exchange(s, Command(cmdIntercom, 7, kIntercomOn, kIntercomOp3), 0);
  // Room 3 goes on and off while room 7 stays on, which shows that one room's switch leaves the
  // other alone. All three commands are logged, and index 2 is the last one.
  Exchange(s, Command(cmdIntercom, 3, kIntercomOn, kIntercomOp3), 0);
  Exchange(s, Command(cmdIntercom, 3, kIntercomOff, kIntercomOp3), 0);
  EXPECT_TRUE(s.Manager().IntercomOn(7));
  EXPECT_FALSE(s.Manager().IntercomOn(3));
  ASSERT_EQ(s.Manager().IntercomEvents().size(), 3u);
  EXPECT_EQ(s.Manager().IntercomEvents()[2].room, 3);
}

TEST(SimManager, FramesWithABadCheckAreIgnored) {
  sim::Simulator s;
  Bytes request = MemoryRequest(addrMgrInfo);
  std::swap(request[6], request[7]);  // CRC low byte first: not the request's order
  EXPECT_TRUE(Exchange(s, request).empty());
  Bytes command = Command(cmdRescanTimers);
  // Flips one bit of the last byte, so the frame no longer matches its check.
  command[7] ^= 1;
  EXPECT_TRUE(Exchange(s, command).empty());
  EXPECT_EQ(s.Manager().BadFrames(), 2);
  // The damaged rescan command was counted as bad and must not have been carried out.
  EXPECT_EQ(s.Manager().Rescans(), 0);
  EXPECT_EQ(Exchange(s, MemoryRequest(addrMgrInfo)).size(), 264u) << "and it is not stuck";
}

TEST(SimManager, GarbageBeforeAFrameAndAnAbandonedFrameAreSkipped) {
  sim::Simulator s;
  // 0x2A 0x00 is how a memory request begins. If the half frame were kept, the next request's
  // bytes would be taken as its remainder and that request would be lost.
  s.Receive(Bytes{0x00, 0x13, 0x2A, 0x00});  // junk, then half a request
  s.Advance(1000);                           // abandoned: longer than the frame gap
  EXPECT_EQ(Exchange(s, MemoryRequest(addrMgrInfo)).size(), 264u);
}

}  // namespace
