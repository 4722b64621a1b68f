#include "platform/comms/com_port.h"

#include <algorithm>
#include <utility>

#include "platform/os/serial_map.h"

TApdComPort::TApdComPort() : device_(MakeSerialDevice()) { Wire(); }

TApdComPort::~TApdComPort() {
  if (device_ && device_->IsOpen()) device_->Close();
}

void TApdComPort::SetComNumber(int number) {
  if (number == com_number_) return;
  const bool was_open = Open();
  if (was_open) device_->Close();
  com_number_ = number;
  if (!was_open) return;
  // An open port moves to the new number's own device, also off a modem call's
  // device, whose call ends with it. Number 0 names no COM port (the modem call
  // opens the port itself): only close.
  const bool moved_off_call = !device_override_.empty();
  device_override_.clear();
  if (moved_off_call) Notify(MovedListeners);
  if (number != 0) device_->Open(DevicePath());
}

bool TApdComPort::Open() const { return device_->IsOpen(); }

void TApdComPort::SetOpen(bool open) {
  if (open == Open()) return;
  if (open) {
    device_->Open(DevicePath());
  } else {
    device_->Close();
  }
}

std::string TApdComPort::DevicePath() const {
  return device_override_.empty() ? ComPortDevicePath(com_number_) : device_override_;
}

int TApdComPort::GetInBuffUsed() { return Open() ? device_->InUsed() : 0; }

int TApdComPort::GetOutBuffUsed() { return Open() ? device_->OutUsed() : 0; }

int TApdComPort::GetBlock(uint8_t* dst, int count) {
  int got = 0;
  // The device hands over what its buffer holds; bytes that waited beyond it move in as it
  // is read, so keep reading until the block is complete or nothing more waits.
  while (got < count && Open()) {
    const int n = device_->Read(dst + got, count - got);
    if (n <= 0) break;
    got += n;
  }
  return got;
}

void TApdComPort::PutBlock(const uint8_t* src, int count) {
  if (count > 0 && Open()) device_->Write(src, count);
}

void TApdComPort::PutString(const std::string& text) {
  PutBlock(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
}

void TApdComPort::FlushInBuffer() {
  if (Open()) device_->FlushIn();
}

void TApdComPort::FlushOutBuffer() {
  if (Open()) device_->FlushOut();
}

bool TApdComPort::CarrierDetect() const { return Open() && device_->CarrierDetect(); }

void TApdComPort::SetDevice(std::unique_ptr<TComPortDevice> device) {
  if (device_ && device_->IsOpen()) device_->Close();
  device_ = std::move(device);
  Wire();
}

void TApdComPort::Wire() {
  device_->OnDataArrived = [this] { Notify(DataListeners); };
  device_->OnClosedByError = [this] { Notify(ClosedListeners); };
}

// From a copy: a listener may add or remove listeners while it runs.
void TApdComPort::Notify(const std::vector<std::function<void()>>& listeners) {
  const auto copy = listeners;
  for (const auto& listener : copy) {
    if (listener) listener();
  }
}
