#pragma once
// The named mutex of the single-instance guard: an advisory lock on a lock file
// named after the mutex in a machine-wide folder ($VELTO_LOCK_DIR, else /run/lock,
// else /tmp). The kernel releases it when the process dies.
#include <cstdint>

using HANDLE = intptr_t;  // 0 = no handle
constexpr uint32_t ERROR_SUCCESS = 0;
constexpr uint32_t ERROR_ALREADY_EXISTS = 183;

// Returns a handle (also when the mutex exists already, as the system call does)
// or 0 on failure; GetLastError tells which.
HANDLE CreateMutexA(void* security, bool initial_owner, const char* name);
bool ReleaseMutex(HANDLE mutex);
bool CloseHandle(HANDLE handle);
uint32_t GetLastError();
