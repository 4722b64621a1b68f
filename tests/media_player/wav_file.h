#pragma once
// Real sound files for tests: a mono 16-bit PCM WAV of a square tone.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

// The header fields of a tone file; the defaults are what the tone holds.
struct WavHeader {
  uint16_t channels = 1;
  uint32_t sample_rate = 8000;
  uint32_t byte_rate = 16000;
  uint16_t block_align = 2;
  uint16_t bits = 16;
  uint32_t claimed_data = 0;  // the data chunk's length field; 0: the bytes written
};

inline void WriteWav(const std::string& native_path, int milliseconds,
                     const WavHeader& header = {}) {
  constexpr uint32_t kRate = 8000;
  const uint32_t samples = kRate * static_cast<uint32_t>(milliseconds) / 1000;
  const uint32_t data_bytes = samples * 2;
  std::filesystem::create_directories(std::filesystem::path(native_path).parent_path());
  std::ofstream out(native_path, std::ios::binary | std::ios::trunc);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + data_bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(header.channels);
  u32(header.sample_rate);
  u32(header.byte_rate);
  u16(header.block_align);
  u16(header.bits);
  out.write("data", 4);
  u32(header.claimed_data ? header.claimed_data : data_bytes);
  for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>((i / 10) % 2 ? 4000 : -4000));
}

// A file that is there and readable but holds no sound.
inline void WriteNotASound(const std::string& native_path) {
  std::filesystem::create_directories(std::filesystem::path(native_path).parent_path());
  std::ofstream(native_path, std::ios::binary | std::ios::trunc)
      << "This is a text file that only calls itself a wave file.";
}
