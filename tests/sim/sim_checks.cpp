/*
 * Computes the CRC-16 and byte-sum checks, the CRC through a table built once on first use.
 */
#include "sim/sim_checks.h"

#include <array>

namespace sim {
namespace {

std::array<uint16_t, 256> MakeTable() {
  std::array<uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    // The index sits in the high byte because the CRC shifts out its top bit first: index 1
    // becomes 0x8000 after seven shifts, and the eighth gives entry 0x1021.
    uint16_t value = static_cast<uint16_t>(i << 8);
    for (int bit = 0; bit < 8; ++bit) {
      value = static_cast<uint16_t>((value & 0x8000) ? (value << 1) ^ 0x1021 : value << 1);
    }
    table[i] = value;
  }
  return table;
}

}  // namespace

uint16_t Crc16(const uint8_t* bytes, size_t count) {
  static const std::array<uint16_t, 256> table = MakeTable();
  // With count 0 this start value is the result.
  uint16_t crc = 0xFFFF;
  for (size_t i = 0; i < count; ++i) {
    crc = static_cast<uint16_t>((crc << 8) ^ table[((crc >> 8) ^ bytes[i]) & 0xFF]);
  }
  return crc;
}

uint8_t Sum(const uint8_t* bytes, size_t count) {
  uint8_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
  return sum;
}

uint8_t TimerSum(const uint8_t* five) {
  const uint8_t sum = Sum(five, 5);
  return sum == 0xFF ? 0x00 : sum;
}

}  // namespace sim
