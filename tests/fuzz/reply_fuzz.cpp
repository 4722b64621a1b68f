// The reply checks on arbitrary line bytes: they must read only inside the reply
// area and never fault.
#include <cstdint>
#include <cstring>

#include "engine/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t io[kIoBufferSize] = {};
  std::memcpy(io, data, size < sizeof io ? size : sizeof io);
  volatile bool sink = MemoryReplyValid(io);
  sink = TimerReplyValid(io);
  sink = ProgramAnswerAccepted(io);
  sink = BootBlockAnswerAccepted(io);
  (void)sink;
  return 0;
}
