#pragma once
// The serial port component: 9600 8N1, no flow control, an input buffer of
// TComPortDevice::InSize bytes. "COM" + ComNumber resolves through the serial-port map.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/exceptions.h"

class EAlreadyOpen : public Exception {
 public:
  using Exception::Exception;
};
class EBadId : public Exception {
 public:
  using Exception::Exception;
};

enum TTapiMode { tmOff, tmOn };

// What the component drives: a real device (QSerialPort) or, in tests, an
// in-memory line. Open raises EAlreadyOpen, EBadId or Exception.
class TComPortDevice {
 public:
  virtual ~TComPortDevice() = default;
  virtual void Open(const std::string& device_path) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // The counts move what has arrived or waits to go first, and may find the line dead.
  virtual int InUsed() = 0;   // bytes waiting to be read, at most the input size
  virtual int OutUsed() = 0;  // bytes not yet sent
  virtual int Read(uint8_t* dst, int count) = 0;
  virtual void Write(const uint8_t* src, int count) = 0;
  virtual void FlushIn() = 0;
  virtual void FlushOut() = 0;
  virtual bool CarrierDetect() const = 0;
  // Called by the device when bytes arrive or the line drops (on the UI thread; the real
  // device calls them from the event loop, never from inside one of its own calls).
  std::function<void()> OnDataArrived;
  std::function<void()> OnClosedByError;
  // The component's input buffer: InUsed never counts more, the rest waits in the kernel.
  static constexpr int InSize = 1024;
};

class TApdComPort {
 public:
  TApdComPort();
  ~TApdComPort();

  int ComNumber() const { return com_number_; }
  // Same number: nothing. Closed port: stores it. Open port: closes and opens the
  // new number's device (the device override is dropped; 0 only closes).
  void SetComNumber(int number);
  bool Open() const;
  void SetOpen(bool open);
  TTapiMode TapiMode() const { return tapi_mode_; }
  void SetTapiMode(TTapiMode mode) { tapi_mode_ = mode; }
  // A device path that replaces "COM" + number while set (the TAPI line's modem).
  void SetDeviceOverride(const std::string& path) { device_override_ = path; }
  const std::string& DeviceOverride() const { return device_override_; }
  std::string DevicePath() const;

  int Baud() const { return 9600; }

  int GetInBuffUsed();
  int GetOutBuffUsed();
  // Takes exactly count bytes (fewer only when fewer wait).
  int GetBlock(uint8_t* dst, int count);
  void PutBlock(const uint8_t* src, int count);
  void PutString(const std::string& text);
  void FlushInBuffer();
  void FlushOutBuffer();
  bool CarrierDetect() const;

  // Replaces the device (tests use an in-memory line). Closes the old one.
  void SetDevice(std::unique_ptr<TComPortDevice> device);
  TComPortDevice& Device() { return *device_; }

  // Listeners (the modem and the TAPI line watch the port this way). ClosedListeners hear
  // of a line that dropped by itself (adapter unplugged, far end hung up), not of SetOpen.
  std::vector<std::function<void()>> DataListeners;
  std::vector<std::function<void()>> ClosedListeners;
  // Hear that a new ComNumber moved the open port off the device override (the call's).
  std::vector<std::function<void()>> MovedListeners;

 private:
  void Wire();
  void Notify(const std::vector<std::function<void()>>& listeners);
  std::unique_ptr<TComPortDevice> device_;
  int com_number_ = 0;
  TTapiMode tapi_mode_ = tmOff;
  std::string device_override_;
};

// The real device over QSerialPort.
std::unique_ptr<TComPortDevice> MakeSerialDevice();
