#pragma once
#include <cstdint>

class TTimerForm;

// The send step of a memory-read request: the action text, then the request for the
// table at `address` (operands 0, 0, address low, address high, 0).
void RequestMemoryTable(TTimerForm& f, const char* action, uint16_t address);

// The wait step of a memory-read request: the reply wait, then the action text; true
// when a 264-byte reply with a good CRC has been read, a bad one counted as "crc".
bool ReadMemoryReply(TTimerForm& f, const char* action);
