#pragma once
// Raw file I/O by handle, as the run-time library offers it (open, read in blocks,
// close), and the whole-file helpers that the stores of the os layer share.
#include <string>

// FileOpen modes: the low two bits choose the access; other bits are ignored (Linux
// has no share modes).
constexpr int fmOpenRead = 0x0000;
constexpr int fmOpenWrite = 0x0001;
constexpr int fmOpenReadWrite = 0x0002;

// Opens an existing file (a Windows text such as "C:\Q-Tor\VLTMGR.CIM" or a native
// path, mapped by NativePath). Returns a handle, or -1 when the file does not exist,
// is not a regular file (a folder, a FIFO, a device) or cannot be opened with that
// access. The open never blocks.
int FileOpen(const std::string& fileName, int mode);
// The size in bytes of the file behind a handle from FileOpen; -1 for a bad handle.
long long FileSize(int handle);
// Reads up to count bytes; returns the number read (less than count only at the end
// of the file; 0 at its end), or -1 on an error or a bad handle.
int FileRead(int handle, void* buffer, int count);
// Closes a handle from FileOpen; -1 and other bad handles are ignored.
void FileClose(int handle);

// Whole-file helpers on native paths.
// The file's bytes into contents. Returns false when the file does not exist; raises
// EInOutError naming the file when it exists but cannot be read.
bool ReadWholeFile(const std::string& nativePath, std::string& contents);
// Replaces the file's bytes atomically: writes a temporary file in the same folder,
// flushes it to the disk and renames it over the file, so that the file holds either
// its old or its new bytes, never a mixture. A symbolic link is followed, also one
// whose target does not exist yet (its target is written), the file's permission
// bits are kept; a new file gets newFileMode (less the umask), or 0666 less the umask
// when it is negative. Temporary files of this file that an earlier write left behind
// (a crash) are removed after a write. Raises EInOutError naming the file, and leaves
// it as it was, when the file or its folder is not writable or the disk refuses the
// bytes. createFolders: create missing folders on the way first.
void WriteWholeFileAtomic(const std::string& nativePath, const std::string& contents,
                          bool createFolders, int newFileMode = -1);
