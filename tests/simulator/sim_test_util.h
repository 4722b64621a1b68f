#pragma once
// Frames built with the engine's own builders (src/engine/protocol.h) and fed to the
// simulator, whose replies are checked with the engine's acceptance tests: the two
// independent sides of the protocol check each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/protocol.h"
#include "sim/simulator.h"

namespace simtest {

using Bytes = std::vector<uint8_t>;

inline Bytes MemoryRequest(uint16_t address) {
  uint8_t frame[8];
  BuildMemoryRequest(frame, address);
  return Bytes(frame, frame + 8);
}

inline Bytes Command(uint8_t code, uint8_t op1 = 0, uint8_t op2 = 0, uint8_t op3 = 0,
                     uint8_t op4 = 0, uint8_t op5 = 0) {
  uint8_t frame[8];
  BuildCommandFrame(frame, code, op1, op2, op3, op4, op5);
  return Bytes(frame, frame + 8);
}

inline Bytes TimerFrame(uint8_t command, uint8_t timer, uint8_t p1 = 0, uint8_t p2 = 0,
                        uint8_t p3 = 0) {
  uint8_t io[kIoBufferSize] = {};
  BuildTimerFrame(io, command, timer, p1, p2, p3);
  return Bytes(io, io + 8);
}

// Sends a frame, lets `ms` of simulated time pass and returns what came back.
inline Bytes Exchange(sim::Simulator& s, const Bytes& frame, int64_t ms = 1000) {
  s.Receive(frame);
  s.Advance(ms);
  return s.TakeOutput();
}

// A reply as the engine would hold it: read into IoBuffer from its first byte.
struct IoBuffer {
  uint8_t bytes[kIoBufferSize] = {};
  explicit IoBuffer(const Bytes& reply) {
    std::memcpy(bytes, reply.data(), std::min<size_t>(reply.size(), kIoBufferSize));
  }
  uint8_t Data(int k) const { return ReplyDataByte(bytes, k); }
  uint16_t Word(int k) const { return ReplyDataWord(bytes, k); }
};

// Reads one Manager table at the current simulated time (instant wire); fails the
// test when the reply is not a good block.
inline IoBuffer ReadTable(sim::Simulator& s, uint16_t address) {
  const Bytes reply = Exchange(s, MemoryRequest(address), 0);
  IoBuffer io(reply);
  EXPECT_EQ(reply.size(), 264u) << "table " << std::hex << address;
  EXPECT_TRUE(MemoryReplyValid(io.bytes)) << "table " << std::hex << address;
  return io;
}

}  // namespace simtest
