#include "fuzz_env.h"

#include <cstdio>
#include <cstdlib>

#include "platform/ui/application.h"
#include "startup/program.h"
#include "support/app_env.h"
#include "support/window_guard.h"

void StartWindows(int* argc, char*** argv) {
  UseTestFolders();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Application->Initialize(*argc, *argv);
  InstallWindowGuard(AbortOnUnansweredWindow);
  EnsureWindows();
  // libFuzzer ends the process with exit(): the windows and the application go
  // first, as at the end of the program.
  std::atexit([] {
    DestroyWindows();
    Application->Finalize();
    RemoveTestFolders();
  });
}

std::string FuzzFile(const std::string& name) { return TestTempDir() + "/" + name; }

void WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  const bool written = std::fwrite(data, 1, size, f) == size;
  if (std::fclose(f) != 0 || !written) std::abort();
}
