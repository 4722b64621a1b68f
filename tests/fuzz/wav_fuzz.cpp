// The WAV header reader on arbitrary file bytes: it gives a playing time, or tells
// a file it cannot time, and never reads outside the file or faults. The time is
// never longer than the file's bytes last at the slowest rate a consistent header
// can claim (one byte a second). The rules that keep the sound system from hanging
// hold: a RIFF WAVE file whose chunks lead to no data chunk, or to a data chunk
// claiming more bytes than the file holds after it, is unplayable.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "fuzz_reach.h"
#include "fuzz_scratch.h"
#include "platform/os/media_player.h"

namespace {

uint32_t Le32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

enum class DataChunk { None, BeyondTheFile, Inside };

// Where the chain of chunks after the RIFF header leads, walked on its own here.
DataChunk FindData(const uint8_t* data, size_t size) {
  uint64_t pos = 12;
  while (pos + 8 <= size) {
    const uint32_t length = Le32(data + pos + 4);
    const bool is_data = std::memcmp(data + pos, "data", 4) == 0;
    pos += 8;
    if (is_data) return length > size - pos ? DataChunk::BeyondTheFile : DataChunk::Inside;
    pos += uint64_t{length} + (length & 1);
  }
  return DataChunk::None;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = RemovedAtExit(ScratchPath("velto-wav-fuzz") + ".wav");
  const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0 || ::write(out, data, size) != static_cast<ssize_t>(size) || ::close(out) != 0) {
    std::abort();
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) std::abort();
  const int64_t ms = WavDurationMs(fd, static_cast<int64_t>(size));
  ::close(fd);
  Check(ms >= kWavUnplayable && ms <= static_cast<int64_t>(size) * 1000);

  const bool riff_wave =
      size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0;
  if (riff_wave) {
    switch (FindData(data, size)) {
      case DataChunk::None:
        Check(ms == kWavUnplayable);
        Reached("no-data-chunk");
        break;
      case DataChunk::BeyondTheFile:
        Check(ms == kWavUnplayable);
        Reached("data-beyond-file");
        break;
      case DataChunk::Inside:
        Reached(ms == kWavUnplayable ? "data-inside-refused" : "data-inside-timed");
        break;
    }
  }
  return 0;
}
