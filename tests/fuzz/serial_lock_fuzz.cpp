// Serial port lock files on arbitrary bytes, and on the forms other programs write
// (the holder's id in text, padded to ten places, or as a binary int), naming this
// process, a process that has ended, or a number past the process ids. Only an
// empty file or one naming a running process marks the port taken; the id read is
// never outside the range of process ids.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_reach.h"
#include "platform/comms/serial_lock.h"

namespace {

pid_t ended = 0;  // a child of this process, ended and reaped: an id no process holds

bool Runs(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

bool Held(const std::vector<char>& bytes) { return LockFileBytesHeld(bytes.data(), bytes.size()); }

std::vector<char> Text(const char* format, long long id, const std::string& after) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, format, id);
  std::vector<char> bytes(text, text + n);
  bytes.insert(bytes.end(), after.begin(), after.end());
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The raw bytes as a lock file (an exact-size copy, so a read past them is seen).
  const std::vector<char> raw(reinterpret_cast<const char*>(data),
                              reinterpret_cast<const char*>(data) + size);
  const long pid = LockFilePid(raw.data(), raw.size());
  Check(pid >= 0 && pid <= INT_MAX);
  // The id may name any process of the machine: held to it only while it neither
  // starts nor ends around the reading.
  const bool runs = pid > 0 && Runs(pid);
  const bool held = Held(raw);
  if (runs == (pid > 0 && Runs(pid))) Check(held == (raw.empty() || runs));

  FuzzedDataProvider in(data, size);
  const char* const formats[] = {"%lld", "%10lld\n", "%lld\n", " %lld"};
  const char* format = formats[in.ConsumeIntegralInRange<size_t>(0, 3)];
  const std::string after = in.ConsumeRandomLengthString(16);
  const bool own = Held(Text(format, ::getpid(), after));
  const bool gone = Held(Text(format, ended, after));
  // Past the ids: cut to a pid_t it would name this process (or every process).
  const long long past = (1LL << 32) * in.ConsumeIntegralInRange(1, 1000) + ::getpid();
  const bool beyond = Held(Text(format, past, after));
  // Text after the number never makes it another number, unless it goes on with digits.
  const bool digits_follow = !after.empty() && after[0] >= '0' && after[0] <= '9';
  // The ended child's id may have gone to a new process meanwhile (a busy machine).
  if ((!digits_follow || format[std::strlen(format) - 1] == '\n') && !Runs(ended)) {
    Check(own && !gone && !beyond);
    Reached("text-forms");
  }
  int binary = ::getpid();
  std::vector<char> old(sizeof binary);
  std::memcpy(old.data(), &binary, sizeof binary);
  old.insert(old.end(), after.begin(), after.end());
  // A binary id is read only where no text number comes first.
  if (LockFilePid(old.data(), old.size()) == ::getpid()) Reached("binary-form");
  if (!raw.empty() && Held(raw)) Reached("raw-held");
  return 0;
}
