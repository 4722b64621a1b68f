/*
 * Maps a named mutex onto flock over a lock file. CreateMutexA opens the file, tries the lock
 * without waiting and hands back the descriptor plus one; ReleaseMutex and CloseHandle take that
 * one off again. The outcome stays in a per-thread error code that only CreateMutexA sets.
 */
#include "platform/os/mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace {
thread_local uint32_t last_error = ERROR_SUCCESS;

std::string LockFolder() {
  if (const char* dir = std::getenv("VELTO_LOCK_DIR"); dir && *dir) return dir;
  if (access("/run/lock", W_OK) == 0) return "/run/lock";
  return "/tmp";
}

// Names carry no path: keep only characters safe in a file name.
std::string LockFileName(const char* name) {
  std::string safe;
  for (const char* p = name; p && *p; ++p) {
    const char c = *p;
    // "Velto\App 1" becomes "Velto_App_1.lock"; names that differ only in replaced characters
    // share one lock file.
    safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
  }
  return LockFolder() + "/" + safe + ".lock";
}
}  // namespace

HANDLE CreateMutexA(void*, bool initial_owner, const char* name) {
  const std::string path = LockFileName(name);
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    last_error = static_cast<uint32_t>(errno);
    return 0;
  }
  fchmod(fd, 0666);  // shared by every user of the machine; fails harmlessly if not ours
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    last_error = errno == EWOULDBLOCK ? ERROR_ALREADY_EXISTS : static_cast<uint32_t>(errno);
    // Descriptor 0 is valid while handle 0 means failure, hence the shift by one. The file stays
    // open here too, so the caller closes this handle as well.
    return fd + 1;
  }
  if (!initial_owner) flock(fd, LOCK_UN);
  last_error = ERROR_SUCCESS;
  return fd + 1;
}

bool ReleaseMutex(HANDLE mutex) {
  if (mutex <= 0) return false;
  return flock(static_cast<int>(mutex - 1), LOCK_UN) == 0;
}

bool CloseHandle(HANDLE handle) {
  if (handle <= 0) return false;
  return close(static_cast<int>(handle - 1)) == 0;
}

uint32_t GetLastError() { return last_error; }
