// The reply checks on arbitrary line bytes, and on replies built from the input by
// the simulator's own copy of the checks. The checks read only inside the reply
// area and never fault; a reply built right is accepted and its data reads back as
// the bytes it carried; one changed byte makes it refused (the timer sum excepted
// where the protocol itself cannot tell: a sum of 0xFF is sent as 0x00).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/protocol.h"
#include "fuzz_check.h"
#include "fuzz_reach.h"
#include "sim/sim_checks.h"

namespace {

// A 264-byte memory-read reply carrying data, its CRC low byte first.
void BuildMemoryReply(uint8_t* io, const uint8_t head[6], const std::vector<uint8_t>& data) {
  std::memcpy(io, head, 6);
  std::memcpy(io + kFrameDataOffset, data.data(), kFrameDataLength);
  const uint16_t crc = sim::Crc16(io, kMemoryReplyLength - 2);
  io[262] = static_cast<uint8_t>(crc & 0xFF);
  io[263] = static_cast<uint8_t>(crc >> 8);
}

void MemoryReplies(FuzzedDataProvider& in) {
  uint8_t head[6];
  for (uint8_t& b : head) b = in.ConsumeIntegral<uint8_t>();
  std::vector<uint8_t> data = in.ConsumeBytes<uint8_t>(kFrameDataLength);
  data.resize(kFrameDataLength);
  uint8_t io[kIoBufferSize] = {};
  BuildMemoryReply(io, head, data);
  Check(MemoryReplyValid(io));
  for (int k = 0; k < kFrameDataLength; ++k) {
    Check(ReplyDataByte(io, k) == data[static_cast<size_t>(k)]);
    if (k + 1 < kFrameDataLength) {
      Check(ReplyDataWord(io, k) ==
            (data[static_cast<size_t>(k)] | data[static_cast<size_t>(k) + 1] << 8));
    }
  }
  // Bytes beyond the reply are not part of it.
  io[kMemoryReplyLength + in.ConsumeIntegralInRange(0, kIoBufferSize - kMemoryReplyLength - 1)] ^=
      0x5A;
  Check(MemoryReplyValid(io));
  // One byte of the reply changed, its CRC bytes included: a CRC-16 sees every such change.
  const int at = in.ConsumeIntegralInRange(0, kMemoryReplyLength - 1);
  io[at] ^= in.ConsumeIntegralInRange<uint8_t>(1, 255);
  Check(!MemoryReplyValid(io));
  Reached(at >= 262 ? "memory-crc-byte-changed" : "memory-data-byte-changed");
}

void TimerReplies(FuzzedDataProvider& in) {
  uint8_t io[kIoBufferSize] = {};
  for (int i = 0; i < kTimerSumOffset; ++i) io[i] = in.ConsumeIntegral<uint8_t>();
  io[kTimerSumOffset] = sim::TimerSum(io + 10);
  Check(TimerReplyValid(io));
  uint8_t answer[3];
  std::memcpy(answer, io + kTimerAnswerOffset, 3);
  const int at = in.ConsumeIntegralInRange(10, kTimerSumOffset);
  const uint8_t before = static_cast<uint8_t>(io[10] + io[11] + io[12] + io[13] + io[14]);
  io[at] ^= in.ConsumeIntegralInRange<uint8_t>(1, 255);
  const uint8_t after = static_cast<uint8_t>(io[10] + io[11] + io[12] + io[13] + io[14]);
  // The only change the sum cannot see: the five bytes' sum moved between 0x00 and
  // 0xFF, both sent as 0x00.
  const bool unseen = at != kTimerSumOffset && (before == 0x00 || before == 0xFF) &&
                      (after == 0x00 || after == 0xFF);
  Check(TimerReplyValid(io) == unseen);
  if (unseen) Reached("timer-sum-alias");
  // The answer the engine reads is bytes 12 to 14 as they came.
  if (at < kTimerAnswerOffset || at >= kTimerSumOffset) {
    Check(std::memcmp(io + kTimerAnswerOffset, answer, 3) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The raw bytes, as the line may bring them.
  uint8_t io[kIoBufferSize] = {};
  std::memcpy(io, data, size < sizeof io ? size : sizeof io);
  volatile bool sink = MemoryReplyValid(io);
  sink = TimerReplyValid(io);
  if (ProgramAnswerAccepted(io)) Check(io[0] == kAck);
  if (BootBlockAnswerAccepted(io)) Check(io[0] == kAck && io[1] == 0x00 && io[2] == kAck);
  (void)sink;

  FuzzedDataProvider in(data, size);
  if (in.ConsumeBool()) {
    MemoryReplies(in);
  } else {
    TimerReplies(in);
  }
  return 0;
}
