// The WAV header reader on arbitrary file bytes: it gives a playing time, or tells
// a file it cannot time, and never reads outside the file or faults. The time is
// never longer than the file's bytes last at the slowest rate a consistent header
// can claim (one byte a second).
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_check.h"
#include "fuzz_scratch.h"
#include "platform/os/media_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = ScratchPath("velto-wav-fuzz") + ".wav";
  const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0 || ::write(out, data, size) != static_cast<ssize_t>(size) || ::close(out) != 0) {
    std::abort();
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) std::abort();
  const int64_t ms = WavDurationMs(fd, static_cast<int64_t>(size));
  ::close(fd);
  Check(ms >= kWavUnplayable && ms <= static_cast<int64_t>(size) * 1000);
  return 0;
}
