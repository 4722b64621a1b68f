/*
 * The send and wait halves of a table read; neither sets EngineState itself nor clears RetryCount
 * after a good reply, so the calling step does both.
 */
#include "engine/memory_reply.h"

#include "engine/protocol.h"
#include "engine/timer_form.h"

void RequestMemoryTable(TTimerForm& f, const char* action, uint16_t address) {
  f.Action(action);
  f.SendMemoryRequest(0, 0, static_cast<uint8_t>(address & 0xFF),
                      static_cast<uint8_t>(address >> 8), 0);
}

bool ReadMemoryReply(TTimerForm& f, const char* action) {
  const bool read = f.WaitForReply(kMemoryReplyLength);
  f.Action(action);
  if (!read) return false;
  if (!MemoryReplyValid(f.IoBuffer)) {
    f.CommsRetry("crc");
    return false;
  }
  return true;
}
