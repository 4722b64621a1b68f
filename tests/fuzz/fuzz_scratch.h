#pragma once
// A file of this fuzzer process for the bytes under test, in memory where the
// machine has a memory file system (the profile flushes every write to the disk).
#include <unistd.h>

#include <string>

inline std::string ScratchPath(const std::string& stem) {
  const std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return dir + "/" + stem + "-" + std::to_string(getpid());
}
