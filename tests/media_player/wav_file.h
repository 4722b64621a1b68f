#pragma once
// Real sound files for tests: a mono 16-bit PCM WAV of a square tone.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

inline void WriteWav(const std::string& native_path, int milliseconds) {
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
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);  // bytes per second
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(data_bytes);
  for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>((i / 10) % 2 ? 4000 : -4000));
}

// A file that is there and readable but holds no sound.
inline void WriteNotASound(const std::string& native_path) {
  std::filesystem::create_directories(std::filesystem::path(native_path).parent_path());
  std::ofstream(native_path, std::ios::binary | std::ios::trunc)
      << "This is a text file that only calls itself a wave file.";
}
