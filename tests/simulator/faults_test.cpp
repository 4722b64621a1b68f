// Faults on demand, each as named; a fault with a count hits only that many replies.
#include <gtest/gtest.h>

#include <functional>

#include "sim/simulator.h"
#include "simulator/sim_test_util.h"

namespace {

using namespace simtest;

// One row of the table: arm sets the fault on a fresh simulator, check judges the first reply
// after it.
struct FaultCase {
  const char* name;
  std::function<void(sim::FaultSet&)> arm;
  std::function<void(const Bytes& memory_reply)> check;
};

TEST(SimFaults, EachFaultHitsTheNextReplyOnly) {
  const FaultCase cases[] = {
      {"silence: no answer", [](sim::FaultSet& f) { f.silence.count = 1; },
       [](const Bytes& r) { EXPECT_TRUE(r.empty()); }},
      {"corrupt: a bad CRC", [](sim::FaultSet& f) { f.corrupt.count = 1; },
       [](const Bytes& r) {
         ASSERT_EQ(r.size(), 264u);
         EXPECT_FALSE(MemoryReplyValid(IoBuffer(r).bytes));
       }},
      {"swap-crc: the request's byte order fails", [](sim::FaultSet& f) { f.swap_crc.count = 1; },
       [](const Bytes& r) {
         ASSERT_EQ(r.size(), 264u);
         EXPECT_FALSE(MemoryReplyValid(IoBuffer(r).bytes));
         // Exchanging the two CRC bytes makes the reply valid again, which shows that the fault
         // changes their order and leaves header and data alone.
         Bytes fixed = r;
         std::swap(fixed[262], fixed[263]);
         EXPECT_TRUE(MemoryReplyValid(IoBuffer(fixed).bytes));
       }},
      {"short: one byte missing",
       [](sim::FaultSet& f) {
         f.short_reply.count = 1;
         f.short_by = 1;
       },
       [](const Bytes& r) { EXPECT_EQ(r.size(), 263u); }},
      {"flood: 1024 bytes after the reply",
       [](sim::FaultSet& f) {
         f.flood.count = 1;
         f.flood_bytes = 1024;
       },
       [](const Bytes& r) {
         // The extra bytes come after a complete reply, 264 + 1024 = 1288 in all, so a reader that
         // stops at 264 still has a good frame.
         ASSERT_EQ(r.size(), 264u + 1024u);
         EXPECT_TRUE(MemoryReplyValid(IoBuffer(r).bytes)) << "the reply itself is good";
         EXPECT_EQ(r.back(), 0x55);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A simulator for each case keeps a fault from leaking into the next one. The second exchange
    // below uses the same simulator, to show that a count of 1 is spent after one reply.
    sim::Simulator s;
    c.arm(s.Faults());
    c.check(Exchange(s, MemoryRequest(addrMgrInfo)));
    const Bytes next = Exchange(s, MemoryRequest(addrMgrInfo));
    EXPECT_EQ(next.size(), 264u) << "the next reply is whole";
    EXPECT_TRUE(MemoryReplyValid(IoBuffer(next).bytes)) << "the next reply is good";
  }
}

TEST(SimFaults, CountMinusOneHitsEveryReply) {
  sim::Simulator s;
  s.Faults().silence.count = -1;
  // A negative count is not used up. The fault drops the answer, not the request, so the reads are
  // still recorded.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Exchange(s, MemoryRequest(addrType)).empty());
  EXPECT_EQ(s.Manager().Reads().size(), 5u) << "the Manager heard them all";
}

TEST(SimFaults, CorruptSumAndRefusedAnswers) {
  sim::SimConfig config;
  config.mode = sim::Mode::DirectTimers;
  sim::Simulator timers(config);
  timers.Faults().corrupt.count = 1;
  const Bytes reply = Exchange(timers, TimerFrame(tcTimerId, 1));
  // The length stays right, so only the check can give the damage away.
  ASSERT_EQ(reply.size(), 16u);
  EXPECT_FALSE(TimerReplyValid(IoBuffer(reply).bytes));

  sim::Simulator manager;
  manager.Faults().corrupt.count = 1;
  // For a Manager command the same fault shows as a refusal starting with 0x15, not as a damaged
  // answer.
  EXPECT_EQ(Exchange(manager, Command(cmdRescanTimers)), (Bytes{0x15, 0x00, 0x15}));
}

TEST(SimFaults, SplitReplyArrivesInPieces) {
  sim::Simulator s;
  s.Faults().split.count = 1;
  s.Faults().split_parts = 3;
  s.Faults().split_gap_ms = 250;
  s.Receive(MemoryRequest(addrMgrInfo));
  std::vector<size_t> deliveries;
  Bytes whole;
  for (int tick = 0; tick < 5; ++tick) {
    s.Advance(100);
    const Bytes part = s.TakeOutput();
    deliveries.push_back(part.size());
    whole.insert(whole.end(), part.begin(), part.end());
  }
  // 264 bytes in 3 parts are 88 each, due at 0, 250 and 500 ms. Looking every 100 ms finds them at
  // 100, 300 and 500 ms; the last is due exactly at the end of a step and still counts.
  EXPECT_EQ(deliveries, (std::vector<size_t>{88, 0, 88, 0, 88}));
  EXPECT_TRUE(MemoryReplyValid(IoBuffer(whole).bytes));
}

TEST(SimFaults, ManagerThatStaysBusy) {
  sim::SimConfig config;
  config.manager.gather_busy_polls = -1;
  sim::Simulator s(config);
  Exchange(s, Command(cmdRequestBedParam, 6));
  // ASSERT stops at the first wrong poll instead of reporting each of the twenty.
  for (int poll = 0; poll < 20; ++poll) ASSERT_NE(ReadTable(s, addrReady).Data(0), kReadyByte);
}

TEST(SimFaults, UnpluggedHearsAndSaysNothing) {
  sim::Simulator s;
  s.Faults().unplugged = true;
  EXPECT_TRUE(Exchange(s, MemoryRequest(addrMgrInfo)).empty());
  // Unlike the silence fault, an unplugged line also keeps the request from the Manager, so no
  // read is recorded.
  EXPECT_TRUE(s.Manager().Reads().empty());
  s.Faults().unplugged = false;
  EXPECT_EQ(Exchange(s, MemoryRequest(addrMgrInfo)).size(), 264u);
}

}  // namespace
