#pragma once
// The files of a test program: everything the program would read or write of the
// user's (the registry store, the drive folder, the single-instance lock, the home
// and XDG folders) is set below a fresh temporary folder of the program's own,
// whatever the environment held, before anything reads it.
#include <string>

class TControl;

// Points the store, the drive folder, the lock folder, HOME and the XDG folders below
// this program's temporary folder (made on the first call), overriding any value the
// environment held, and drops the box-log seam so a test's boxes never go to a file
// of the user's. Call first thing in main, before the application object exists.
void UseTestFolders();
// The temporary folder of this test program (UseTestFolders on first use).
const std::string& TestTempDir();
// An empty store and an empty drive folder: run before every test so that no test
// inherits another's files. The lock stays: the program's windows hold it.
void FreshTestFiles();
// Removes the temporary folder; only the process that made it does so.
void RemoveTestFolders();

// The program's windows for tests: created once per test program.
void EnsureWindows();
// The Setup dialog's folder (sound files, firmware images) in the tests, a path below
// the drive folder.
inline constexpr const char* kWorkFolder = "C:\\Q-Tor";
// Saves a screenshot of a window into <build>/screenshots/<name>.png.
void Screenshot(TControl& window, const std::string& name);
