/*
 * Creates the program's windows once per test program, after pointing its registry, drives and
 * lock at a temporary folder, and saves window screenshots under the build folder.
 */
#include "support/app_env.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "platform/ui/screenshot.h"
#include "startup/program.h"

const std::string& TestTempDir() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/velto-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    std::string d = made ? made : "/tmp";
    // The last argument 0 keeps a value that the environment already has.
    setenv("VELTO_REGISTRY", (d + "/registry.reg").c_str(), 0);
    setenv("VELTO_DRIVES", (d + "/drives").c_str(), 0);
    setenv("VELTO_LOCK_DIR", d.c_str(), 0);
    return d;
  }();
  return dir;
}

void EnsureWindows() {
  static bool created = false;
  if (created) return;
  TestTempDir();
  CreateWindows();
  created = true;
}

void Screenshot(TControl& window, const std::string& name) {
  const std::string dir = std::string(VELTO_BUILD_DIR) + "/screenshots";
  mkdir(dir.c_str(), 0755);
  EXPECT_TRUE(SaveScreenshot(window, dir + "/" + name + ".png")) << name;
}
