#pragma once
// The simulator's own copy of the protocol's checks, written from the frame layouts
// and independent of the engine's code (a table-driven CRC here, a
// bitwise one there), so that the two sides check each other.
#include <cstddef>
#include <cstdint>

namespace sim {

// CRC-16/CCITT-FALSE over count bytes.
uint16_t Crc16(const uint8_t* bytes, size_t count);
// Sum of count bytes modulo 256.
uint8_t Sum(const uint8_t* bytes, size_t count);
// Sum of five bytes modulo 256, 0xFF sent as 0x00 (the timer protocol's sum).
uint8_t TimerSum(const uint8_t* five);

}  // namespace sim
