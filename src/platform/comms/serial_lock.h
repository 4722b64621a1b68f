#pragma once
// Serial port lock files ("LCK..ttyS0" in the lock folders), as other programs
// write them: the holder's process id in text, or as a binary int from old ones.
#include <cstddef>

// The process id the lock file's first bytes name, or 0 when they name none (no
// number, not positive, or beyond the range of process ids).
long LockFilePid(const char* bytes, size_t count);
// Whether a lock file with these bytes marks the port as taken: an empty one (being
// written) does, and one naming a process that runs.
bool LockFileBytesHeld(const char* bytes, size_t count);
