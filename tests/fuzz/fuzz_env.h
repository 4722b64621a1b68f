#pragma once
// What the harnesses that drive the program's windows share: the offscreen
// application and the windows, made once per fuzzer process, and a temporary file
// per process for the bytes under test.
#include <cstddef>
#include <cstdint>
#include <string>

// Call from LLVMFuzzerInitialize.
void StartWindows(int* argc, char*** argv);
// A path in this process's temporary folder, "<dir>/<name>".
std::string FuzzFile(const std::string& name);
// Writes the bytes to the native path (replacing the file); aborts when it cannot.
void WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size);
