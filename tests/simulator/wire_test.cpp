// Wire time, and the in-process attachment to an in-memory serial line.
#include <gtest/gtest.h>

#include "sim/simulator.h"
#include "simulator/sim_test_util.h"
#include "support/memory_port.h"
#include "support/sim_attach.h"

namespace {

using namespace simtest;

TEST(SimWire, At9600BaudAByteTakesAboutAMillisecond) {
  sim::SimConfig config;
  config.SetWireTiming(sim::WireTiming::Baud9600);
  sim::Simulator s(config);
  s.Receive(MemoryRequest(addrMgrInfo));
  s.Advance(8);
  EXPECT_TRUE(s.Manager().Reads().empty()) << "8 bytes take 8.3 ms to arrive";
  s.Advance(1);
  ASSERT_EQ(s.Manager().Reads().size(), 1u);
  std::vector<size_t> per_tick;
  Bytes reply;
  // The windows end at 109, 209 and 309 ms. By 109 ms, (109 - 8.33) / 1.0417 = 96.6, so 96 whole
  // bytes are out; by 209 ms it is 192, and the last window carries the remaining 72.
  for (int tick = 0; tick < 3; ++tick) {
    s.Advance(100);
    const Bytes part = s.TakeOutput();
    per_tick.push_back(part.size());
    reply.insert(reply.end(), part.begin(), part.end());
  }
  // The reply starts at 8.33 ms and ends 264 x 1.0417 ms = 275 ms later.
  EXPECT_EQ(per_tick, (std::vector<size_t>{96, 96, 72}));
  EXPECT_TRUE(MemoryReplyValid(IoBuffer(reply).bytes));
}

TEST(SimWire, InstantIsThereAtOnce) {
  sim::Simulator s;  // Instant by default
  s.Receive(MemoryRequest(addrMgrInfo));
  EXPECT_EQ(s.TakeOutput().size(), 264u);
}

TEST(SimAttach, PortBytesReachTheSimulatorAndRepliesArriveByTick) {
  MemoryComDevice line;
  line.Open("/dev/pts/sim");
  sim::SimConfig config;
  config.SetWireTiming(sim::WireTiming::Baud9600);
  SimAttachment attached(line, config);
  const Bytes request = MemoryRequest(addrStatus);
  line.Write(request.data(), static_cast<int>(request.size()));
  attached.Advance(100);
  // A byte takes 10 bits, so 96 byte times are exactly 100 ms. After the 8 request bytes, the 88th
  // reply byte falls right on that edge and is expected in the next window.
  EXPECT_EQ(line.InUsed(), 87) << "the first 100 ms: 8 bytes out, 87 back";
  attached.Advance(100);
  // The whole exchange takes about 283 ms, so a third step is needed to complete it.
  attached.Advance(100);
  EXPECT_EQ(line.InUsed(), 264);
  uint8_t io[kIoBufferSize] = {};
  EXPECT_EQ(line.Read(io, kIoBufferSize), 264);
  EXPECT_TRUE(MemoryReplyValid(io));
  EXPECT_EQ(attached.Delivered(), 264);
}

TEST(SimAttach, BytesArrivingOnAClosedLineAreLost) {
  MemoryComDevice line;
  line.Open("x");
  sim::Simulator simulator;  // owned by the test
  SimAttachment attached(line, simulator);
  const Bytes request = MemoryRequest(addrMgrInfo);
  line.Write(request.data(), 8);
  // Write has already handed the request to the simulator, so it is still read and counted. Its
  // reply falls due while the line is closed, and Deliver drops it.
  line.Close();
  attached.Advance(100);
  line.Open("x");
  EXPECT_EQ(line.InUsed(), 0);
  EXPECT_EQ(simulator.Manager().Reads().size(), 1u);
}

TEST(SimAttach, FloodIsCappedByTheInputBuffer) {
  MemoryComDevice line;
  line.Open("x");
  SimAttachment attached(line);
  attached.Sim().Faults().flood.count = 1;
  attached.Sim().Faults().flood_bytes = 2000;
  const Bytes request = MemoryRequest(addrMgrInfo);
  line.Write(request.data(), 8);
  attached.Advance(100);
  // InUsed reports no more than InSize; the bytes beyond that stay queued in the device until
  // reads make room.
  EXPECT_EQ(line.InUsed(), 1024);
}

}  // namespace
