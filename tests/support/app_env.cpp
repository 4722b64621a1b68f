/*
 * Gives the test process one temporary folder, made on first demand, and points the environment
 * variables for the store, drives, lock, home and XDG folders into it. TestTempDir does this once
 * and caches the path, so whichever caller comes first triggers the setup.
 */
#include "support/app_env.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/ui/screenshot.h"
#include "startup/program.h"

namespace {

// Stays 0 until the folder exists. A forked child inherits the value but has its own pid, so
// RemoveTestFolders leaves the parent's folder alone.
pid_t folder_owner = 0;

std::string MakeTempDir() {
  // A writable array, since mkdtemp replaces the X's in place.
  char pattern[] = "/tmp/velto-test-XXXXXX";
  if (!mkdtemp(pattern)) {
    // Without a folder of its own a test could only fall back on the user's files.
    std::perror("velto tests: cannot create a temporary folder");
    std::abort();
  }
  folder_owner = getpid();
  return pattern;
}

void MakeFolder(const std::string& path, mode_t mode) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // The umask can narrow the mode of a newly created folder; chmod sets exactly the one asked for.
  chmod(path.c_str(), mode);
}

void Set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

}  // namespace

const std::string& TestTempDir() {
  static const std::string dir = [] {
    const std::string d = MakeTempDir();
    const std::string home = d + "/home";
    Set("VELTO_REGISTRY", d + "/registry.reg");
    Set("VELTO_DRIVES", d + "/drives");
    Set("VELTO_LOCK_DIR", d + "/lock");
    Set("HOME", home);
    Set("XDG_CONFIG_HOME", home + "/.config");
    Set("XDG_DATA_HOME", home + "/.local/share");
    Set("XDG_STATE_HOME", home + "/.local/state");
    Set("XDG_CACHE_HOME", home + "/.cache");
    Set("XDG_RUNTIME_DIR", d + "/runtime");
    unsetenv("VELTO_BOX_LOG");
    MakeFolder(d + "/lock", 0755);
    MakeFolder(home, 0755);
    MakeFolder(d + "/runtime", 0700);
    return d;
  }();
  return dir;
}

void UseTestFolders() { TestTempDir(); }

void FreshTestFiles() {
  const std::string& d = TestTempDir();
  std::error_code ec;
  // With an error_code, a failed removal does not throw.
  std::filesystem::remove(d + "/registry.reg", ec);
  std::filesystem::remove_all(d + "/drives", ec);
}

void RemoveTestFolders() {
  if (folder_owner != getpid()) return;
  std::error_code ec;
  std::filesystem::remove_all(TestTempDir(), ec);
}

void EnsureWindows() {
  static bool created = false;
  if (created) return;
  TestTempDir();
  CreateWindows();
  // Set last, so a CreateWindows that throws is tried again on the next call.
  created = true;
}

void Screenshot(TControl& window, const std::string& name) {
  const std::string dir = std::string(VELTO_BUILD_DIR) + "/screenshots";
  mkdir(dir.c_str(), 0755);
  EXPECT_TRUE(SaveScreenshot(window, dir + "/" + name + ".png")) << name;
}
