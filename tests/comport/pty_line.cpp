/*
 * Plays the device at the far end of a serial line by driving the master side of a
 * pseudo-terminal. The constructor keeps a pair whose slave path has no lock file; if it finds
 * none, master_ stays -1 and the transfer calls return at once. Sending and receiving loop over a
 * non-blocking descriptor: try, poll for at most 10 ms, and give up at a deadline. They do not run
 * the event loop, so a test whose port needs events handled has to wait with WaitFor.
 */
#include "pty_line.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include "platform/ui/application.h"

namespace {
using Clock = std::chrono::steady_clock;

// Clamped at zero because poll takes a negative timeout as "wait forever". Fractions are cut off,
// so less than one millisecond left counts as expired.
int RemainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}
}  // namespace

namespace {
// Opens a pseudo-terminal pair; returns the master (or -1) and sets the slave's path.
int OpenPair(std::string& slave_path) {
  // O_NONBLOCK is what makes read and write return EAGAIN, on which the loops below depend.
  // O_CLOEXEC keeps a program started by the test from inheriting the master and so holding the
  // line up after CloseMaster.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master < 0) return -1;
  char name[128];
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
      ::ptsname_r(master, name, sizeof name) != 0) {
    ::close(master);
    return -1;
  }
  slave_path = name;
  return master;
}

// A serial-port lock file for the path. A number whose last user hung up is handed out again
// at once, while that user's port may still hold the lock for a moment.
bool LockFileExists(const std::string& slave_path) {
  // "/dev/pts/5" becomes "pts_5", which is then looked for as "/var/lock/LCK..pts_5" and so on.
  std::string name = slave_path.substr(std::strlen("/dev/"));
  std::replace(name.begin(), name.end(), '/', '_');
  for (const char* dir : {"/var/lock", "/run/lock", "/tmp", "/var/tmp"}) {
    if (::access((std::string(dir) + "/LCK.." + name).c_str(), F_OK) == 0) return true;
  }
  return false;
}
}  // namespace

PtyLine::PtyLine() {
  std::vector<int> skipped;  // held until a free number is found, so it is not handed out again
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string path;
    const int master = OpenPair(path);
    if (master < 0) break;
    if (!LockFileExists(path)) {
      master_ = master;
      slave_path_ = path;
      break;
    }
    skipped.push_back(master);
  }
  // The chosen master is never in this list, because the loop ends before it could be added.
  for (int fd : skipped) ::close(fd);
}

PtyLine::~PtyLine() { CloseMaster(); }

// Resetting to -1 makes a second call harmless, such as the destructor's after a test has hung up.
// Without it a descriptor number reused in the meantime would be closed.
void PtyLine::CloseMaster() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

void PtyLine::Send(const std::string& bytes) {
  Send(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// A partial write moves `done` on and the rest is tried again. A full line is retried for up to
// three seconds; after that, or on another error, the remaining bytes are dropped without a
// report.
void PtyLine::Send(const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(3);
  while (done < bytes.size() && master_ >= 0) {
    const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EAGAIN && RemainingMs(deadline) > 0) {
      pollfd p{master_, POLLOUT, 0};
      ::poll(&p, 1, 10);
    } else {
      break;
    }
  }
}

std::string PtyLine::Receive(size_t count, int ms) {
  std::string out;
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  char buf[4096];
  while (out.size() < count && master_ >= 0) {
    // Capped at what is still wanted, so bytes beyond `count` stay queued for the next call.
    const ssize_t n = ::read(master_, buf, std::min(sizeof buf, count - out.size()));
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN) break;  // EIO: nobody holds the slave side
    // The deadline is looked at only after a read found nothing, so a wait of 0 ms still collects
    // what has already arrived.
    const int left = RemainingMs(deadline);
    if (left == 0) break;
    pollfd p{master_, POLLIN, 0};
    ::poll(&p, 1, std::min(left, 10));
  }
  return out;
}

// The count can't be reached, so only the time limit, a read error or a closed master ends the
// reading.
std::string PtyLine::Drain(int ms) { return Receive(SIZE_MAX, ms); }

// Queued bytes are read and thrown away on the way to the EIO, so a later Receive can't get them.
// A master closed by the test itself gives false.
bool PtyLine::SlaveClosed(int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  char buf[4096];
  while (master_ >= 0) {
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n < 0 && errno == EIO) return true;
    if (n > 0) continue;
    const int left = RemainingMs(deadline);
    if (left == 0) return false;
    pollfd p{master_, POLLIN, 0};
    ::poll(&p, 1, std::min(left, 10));
  }
  return false;
}

// The condition is tested before the deadline, so it is tried at least once even with 0 ms, and
// once more after the last sleep.
bool WaitFor(const std::function<bool()>& condition, int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The value wraps at 256: a start of 254 gives 254, 255, 0, 1. Passing the length already sent as
// `start` continues an earlier piece.
std::vector<uint8_t> Pattern(size_t length, size_t start) {
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>((start + i) & 0xFF);
  return bytes;
}
