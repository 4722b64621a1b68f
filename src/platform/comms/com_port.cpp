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
  // Number 0 names no COM port (the modem call opens the port itself): only close.
  if (was_open && (number != 0 || !device_override_.empty())) device_->Open(DevicePath());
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

int TApdComPort::GetInBuffUsed() const { return Open() ? device_->InUsed() : 0; }

int TApdComPort::GetOutBuffUsed() const { return Open() ? device_->OutUsed() : 0; }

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
  device_->InSize = InSize();
  // Listeners are called from copies: one may add or remove listeners while it runs.
  device_->OnDataArrived = [this] {
    const auto listeners = DataListeners;
    for (const auto& listener : listeners) {
      if (listener) listener();
    }
  };
  device_->OnClosedByError = [this] {
    const auto listeners = ClosedListeners;
    for (const auto& listener : listeners) {
      if (listener) listener();
    }
  };
}
