#pragma once
// The far end of a serial line for tests: a pseudo-terminal's master side. The port under
// test opens the slave path; nothing in the test holds the slave open, so closing the master
// hangs the line up as an unplugged adapter would.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class PtyLine {
 public:
  PtyLine();
  ~PtyLine();
  PtyLine(const PtyLine&) = delete;
  PtyLine& operator=(const PtyLine&) = delete;

  const std::string& SlavePath() const { return slave_path_; }
  bool Valid() const { return master_ >= 0; }

  void Send(const std::string& bytes);
  void Send(const std::vector<uint8_t>& bytes);
  // Reads until `count` bytes came or `ms` passed.
  std::string Receive(size_t count, int ms = 3000);
  // Reads whatever arrives within `ms` (0: only what is there now).
  std::string Drain(int ms = 0);
  // True once the slave side is closed by everyone (the master then reads end of line).
  bool SlaveClosed(int ms = 3000);
  void CloseMaster();

 private:
  int master_ = -1;
  std::string slave_path_;
};

// Polls `condition` (running the event loop between polls) until it holds or `ms` passed.
bool WaitFor(const std::function<bool()>& condition, int ms = 3000);

// Bytes 0, 1, ... 255, 0, 1, ... of the given length.
std::vector<uint8_t> Pattern(size_t length, size_t start = 0);
