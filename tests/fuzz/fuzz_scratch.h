#pragma once
// A file of this fuzzer process for the bytes under test, in memory where the
// machine has a memory file system (the profile flushes every write to the disk).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

inline std::string ScratchPath(const std::string& stem) {
  const std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return dir + "/" + stem + "-" + std::to_string(getpid());
}

// path, removed when the fuzzer ends (a finding ends it without: the file stays to look at).
inline const std::string& RemovedAtExit(const std::string& path) {
  static std::deque<std::string> paths;  // references stay valid as it grows
  if (paths.empty()) {
    std::atexit([] {
      for (const std::string& p : paths) std::remove(p.c_str());
    });
  }
  paths.push_back(path);
  return paths.back();
}
