#pragma once
// The program's windows for tests: created once per test program, with the
// registry store, the drive folder and the lock folder in a fresh temporary folder
// (set before anything reads them).
#include <string>

class TControl;

void EnsureWindows();
// The Setup dialog's folder (sound files, firmware images) in the tests, a path below
// the drive folder.
inline constexpr const char* kWorkFolder = "C:\\Q-Tor";
// The temporary folder of this test program (created on first use).
const std::string& TestTempDir();
// Saves a screenshot of a window into <build>/screenshots/<name>.png.
void Screenshot(TControl& window, const std::string& name);
