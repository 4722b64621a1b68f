/*
 * Plays a serial device with a byte queue: Write records the bytes and passes them to OnWrite,
 * while Deliver queues bytes for Read and then raises OnDataArrived. Both ignore their data while
 * the device is closed.
 */
#include "support/memory_port.h"

#include <algorithm>

void MemoryComDevice::Open(const std::string& device_path) {
  // The errors are thrown before any state changes, so a failed open is not counted.
  if (HeldPaths.count(device_path)) throw EAlreadyOpen("Port already open: " + device_path);
  if (MissingPaths.count(device_path)) throw EBadId("Bad device id: " + device_path);
  open_ = true;
  OpenedPath = device_path;
  ++OpenCount;
  in_.clear();
}

void MemoryComDevice::Close() {
  open_ = false;
  in_.clear();
  out_used = 0;
}

int MemoryComDevice::InUsed() {
  // Bytes beyond InSize stay hidden: with 2000 queued and InSize at 1024 this gives 1024, and Read
  // is bound by the same limit.
  return open_ ? static_cast<int>(std::min<size_t>(in_.size(), static_cast<size_t>(InSize))) : 0;
}

int MemoryComDevice::Read(uint8_t* dst, int count) {
  if (!open_) return 0;
  const int n = std::min(count, InUsed());
  for (int i = 0; i < n; ++i) {
    dst[i] = in_.front();
    in_.pop_front();
  }
  return n;
}

void MemoryComDevice::Write(const uint8_t* src, int count) {
  if (!open_) return;
  std::vector<uint8_t> bytes(src, src + count);
  Written.insert(Written.end(), bytes.begin(), bytes.end());
  if (OnWrite) OnWrite(bytes);
}

void MemoryComDevice::FlushIn() {
  in_.clear();  // a flush discards the kernel's bytes as well, as on a tty
}

void MemoryComDevice::Deliver(const std::vector<uint8_t>& bytes) {
  if (!open_) return;
  in_.insert(in_.end(), bytes.begin(), bytes.end());
  if (OnDataArrived) OnDataArrived();
}

void MemoryComDevice::Deliver(const std::string& text) {
  Deliver(std::vector<uint8_t>(text.begin(), text.end()));
}

void MemoryComDevice::Drop() {
  // Closed first, so the handler already finds the device closed.
  Close();
  if (OnClosedByError) OnClosedByError();
}

MemoryComDevice* AttachMemoryDevice(TApdComPort& port) {
  auto device = std::make_unique<MemoryComDevice>();
  auto* raw = device.get();
  port.SetDevice(std::move(device));
  return raw;
}
