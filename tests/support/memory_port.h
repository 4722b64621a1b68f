#pragma once
// An in-memory serial line for tests: what the component writes is handed to the
// far end (OnWrite, and kept in Written); the far end delivers bytes with Deliver.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/comms/com_port.h"

class MemoryComDevice : public TComPortDevice {
 public:
  void Open(const std::string& device_path) override;
  void Close() override;
  bool IsOpen() const override { return open_; }
  int InUsed() override;
  int OutUsed() override { return out_used; }
  int Read(uint8_t* dst, int count) override;
  void Write(const uint8_t* src, int count) override;
  void FlushIn() override;
  void FlushOut() override { out_used = 0; }
  bool CarrierDetect() const override { return carrier; }

  // Far end: bytes arriving on the line. Beyond InSize they wait "in the kernel"
  // and move into the buffer as it is read.
  void Deliver(const std::vector<uint8_t>& bytes);
  void Deliver(const std::string& text);
  // Far end drops the line: closes the device and raises OnClosedByError.
  void Drop();

  std::function<void(const std::vector<uint8_t>&)> OnWrite;
  std::vector<uint8_t> Written;  // everything written since the last ClearWritten
  void ClearWritten() { Written.clear(); }
  std::string WrittenText() const { return std::string(Written.begin(), Written.end()); }

  // Open behaviour: device paths that are held or missing raise the platform errors.
  std::set<std::string> HeldPaths;
  std::set<std::string> MissingPaths;
  std::string OpenedPath;
  int OpenCount = 0;
  int out_used = 0;  // tests may pretend unsent output
  bool carrier = true;

 private:
  bool open_ = false;
  std::deque<uint8_t> in_;
};

// Installs a MemoryComDevice into a port and returns it (owned by the port).
MemoryComDevice* AttachMemoryDevice(TApdComPort& port);
