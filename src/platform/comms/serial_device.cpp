// The real serial device: QSerialPort at 9600 8N1 without flow control.
//
// Counts are kept current without an event loop: every count and read first moves the bytes
// that have arrived into QSerialPort's buffer (capped at InSize, the rest waits in the kernel)
// and pushes pending output out, both without blocking. Data and close events reach the
// listeners from the event loop, never from inside one of the device's own calls.
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QMetaObject>
#include <QSerialPort>
#include <QString>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/comms/com_port.h"
#include "platform/comms/serial_lock.h"

long LockFilePid(const char* bytes, size_t count) {
  if (count == 0) return 0;
  char text[32] = {};
  std::memcpy(text, bytes, std::min(count, sizeof text - 1));
  // The process id comes first, in text (or as a binary int from old programs).
  long pid = std::strtol(text, nullptr, 10);
  if (pid <= 0 && count >= sizeof(int)) {
    int binary = 0;
    std::memcpy(&binary, text, sizeof binary);
    pid = binary;
  }
  // A number past the process ids would name another process once cut to one.
  return pid > 0 && pid <= INT_MAX ? pid : 0;
}

bool LockFileBytesHeld(const char* bytes, size_t count) {
  if (count == 0) return true;  // being written, or empty: taken all the same
  const long pid = LockFilePid(bytes, count);
  return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

namespace {

// Symbolic names (/dev/serial/by-id/...) are resolved, so that the lock file that marks the
// port as taken is the one every program uses for that device.
std::string SystemPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved)) return resolved;
  return path;
}

std::string DeviceGroupName(const std::string& system_path) {
  struct stat st {};
  if (::stat(system_path.c_str(), &st) != 0) return "dialout";
  if (const group* g = ::getgrgid(st.st_gid)) return g->gr_name;
  return std::to_string(st.st_gid);
}

bool Is(const QString& text, int error_code) { return text == qt_error_string(error_code); }

// The device node is gone (an adapter unplugged, a by-id name left dangling).
bool DeviceMissing(const std::string& system_path) {
  struct stat st {};
  return ::stat(system_path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// The user may not read and write the device, by its mode and the user's groups.
bool AccessDenied(const std::string& system_path) {
  return ::faccessat(AT_FDCWD, system_path.c_str(), R_OK | W_OK, AT_EACCESS) != 0 &&
         (errno == EACCES || errno == EPERM);
}

// The folders where serial port lock files ("LCK..ttyS0") are kept.
constexpr const char* kLockFolders[] = {"/var/lock",        "/run/lock",       "/etc/locks",
                                        "/var/spool/locks", "/var/spool/uucp", "/tmp",
                                        "/var/tmp"};

// A lock file of the device that names a running process: another program (or another
// port of this one) holds the device.
bool LockFileHeld(const std::string& system_path) {
  std::string name = system_path.rfind("/dev/", 0) == 0 ? system_path.substr(5) : system_path;
  std::replace(name.begin(), name.end(), '/', '_');
  for (const char* folder : kLockFolders) {
    const std::string lock = std::string(folder) + "/LCK.." + name;
    const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char text[31];
    const ssize_t n = ::read(fd, text, sizeof text);
    ::close(fd);
    if (LockFileBytesHeld(text, n > 0 ? static_cast<size_t>(n) : 0)) return true;
  }
  return false;
}

// No lock folder takes a new file: the port cannot be locked, so it is not opened.
bool NoLockFolderWritable() {
  for (const char* folder : kLockFolders) {
    if (::access(folder, W_OK | X_OK) == 0) return false;
  }
  return true;
}

[[noreturn]] void ThrowDenied(const std::string& path, const std::string& system_path) {
  const std::string group = DeviceGroupName(system_path);
  throw Exception("Cannot open serial port " + path +
                  ": permission denied. The user needs to be in the device's group \"" + group +
                  "\" (dialout for serial ports on Debian): sudo usermod -a -G " + group +
                  " $USER, then log in again");
}

// What QSerialPort's open failure means for the caller: by the error code and a look
// at the device (its node, its access, its lock file); Qt's text, which translations
// and versions change, only where those leave the cause open.
[[noreturn]] void ThrowOpenError(const std::string& path, const std::string& system_path,
                                 QSerialPort::SerialPortError error, const QString& text) {
  const std::string reason = text.toStdString();
  if (error == QSerialPort::DeviceNotFoundError || DeviceMissing(system_path)) {
    throw EBadId("Serial port " + path + " does not exist");
  }
  switch (error) {
    case QSerialPort::ResourceError:
      // A device node with no hardware behind it (an unpopulated ttyS, an adapter being
      // unplugged) fails with an I/O error: the port does not exist.
      throw EBadId("Serial port " + path + " does not exist (" + reason + ")");
    case QSerialPort::PermissionError:
      // Qt reports a held port (its lock file, or the device's exclusive mode), a port
      // the user may not open and a lock file it cannot create alike.
      if (AccessDenied(system_path)) ThrowDenied(path, system_path);
      if (LockFileHeld(system_path)) {
        throw EAlreadyOpen("Serial port " + path + " is in use by another program (" + reason +
                           ")");
      }
      if (NoLockFolderWritable() ||
          text == QSerialPort::tr("Permission error while creating lock file")) {
        throw Exception("Cannot open serial port " + path +
                        ": no lock file can be created for it (" + reason + ")");
      }
      if (Is(text, EACCES) || Is(text, EPERM)) ThrowDenied(path, system_path);
      // What is left is the device's exclusive mode, set by the program that holds it.
      throw EAlreadyOpen("Serial port " + path + " is in use by another program (" + reason + ")");
    default:
      if (Is(text, ENXIO) || Is(text, ENODEV)) {
        throw EBadId("Serial port " + path + " does not exist (" + reason + ")");
      }
      throw Exception("Cannot open serial port " + path + ": " + reason);
  }
}

class SerialDevice : public TComPortDevice {
 public:
  ~SerialDevice() override {
    if (IsOpen()) port_->close();
  }

  void Open(const std::string& device_path) override {
    if (IsOpen()) Close();
    if (!port_) Create();
    const std::string system_path = SystemPath(device_path);
    port_->setPortName(QString::fromLocal8Bit(system_path.c_str()));
    port_->setBaudRate(9600);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    port_->setReadBufferSize(InSize);
    opening_ = true;
    const bool opened = port_->open(QIODevice::ReadWrite);
    opening_ = false;
    if (!opened) ThrowOpenError(device_path, system_path, port_->error(), port_->errorString());
    port_->clear();  // input that was waiting before the open is not this connection's
    ++generation_;
  }

  void Close() override {
    if (IsOpen()) port_->close();
  }

  bool IsOpen() const override { return port_ && port_->isOpen(); }

  int InUsed() override {
    Pump();
    if (!IsOpen()) return 0;
    return static_cast<int>(std::min<qint64>(port_->bytesAvailable(), InSize));
  }

  int OutUsed() override {
    Pump();
    return IsOpen() ? static_cast<int>(port_->bytesToWrite()) : 0;
  }

  int Read(uint8_t* dst, int count) override {
    if (count <= 0) return 0;
    Pump();
    if (!IsOpen()) return 0;
    const qint64 n =
        port_->read(reinterpret_cast<char*>(dst), std::min<qint64>(count, port_->bytesAvailable()));
    Rearm();
    return n > 0 ? static_cast<int>(n) : 0;
  }

  void Write(const uint8_t* src, int count) override {
    if (count <= 0 || !IsOpen()) return;
    port_->write(reinterpret_cast<const char*>(src), count);
    Pump();
  }

  void FlushIn() override {
    if (!IsOpen()) return;
    port_->clear(QSerialPort::Input);  // the buffer and the bytes waiting in the kernel
    Rearm();
  }

  void FlushOut() override {
    if (IsOpen()) port_->clear(QSerialPort::Output);
  }

  bool CarrierDetect() const override {
    if (!IsOpen()) return false;
    port_->clearError();
    const QSerialPort::PinoutSignals signals_now = port_->pinoutSignals();
    if (!IsOpen()) return false;
    // A pseudo-terminal has no modem lines: it reports the carrier as present.
    if (port_->error() == QSerialPort::UnsupportedOperationError) return true;
    return signals_now.testFlag(QSerialPort::DataCarrierDetectSignal);
  }

 private:
  void Create() {
    port_ = std::make_unique<QSerialPort>();
    QObject::connect(port_.get(), &QSerialPort::readyRead, port_.get(), [this] { DataArrived(); });
    QObject::connect(port_.get(), &QSerialPort::errorOccurred, port_.get(),
                     [this](QSerialPort::SerialPortError error) { ErrorOccurred(error); });
  }

  // Moves arrived bytes into the buffer (at most InSize) and pending output to the kernel,
  // without blocking. May find the line dead and close the device.
  void Pump() {
    for (int round = 0; round < 16 && IsOpen(); ++round) {
      const qint64 in_before = port_->bytesAvailable();
      const qint64 out_before = port_->bytesToWrite();
      if (in_before < InSize) {
        // Polls the descriptor once: reads what has arrived, or writes when it can.
        port_->waitForReadyRead(0);
      } else if (out_before > 0 && Writable()) {
        port_->flush();
      } else {
        // Nothing can move; a line that hung up must still read as closed.
        if (LineIsDead()) CloseByError();
        break;
      }
      if (!IsOpen()) break;
      if (port_->bytesAvailable() == in_before && port_->bytesToWrite() == out_before) break;
    }
  }

  bool Writable() const {
    pollfd p{port_->handle(), POLLOUT, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) && !(p.revents & (POLLERR | POLLHUP));
  }

  // Qt stops watching the descriptor while its buffer is full; watch it again once there is
  // room, so that later bytes are reported.
  void Rearm() {
    if (IsOpen() && port_->bytesAvailable() < InSize) {
      port_->setReadBufferSize(0);
      port_->setReadBufferSize(InSize);
    }
  }

  // A hung-up or vanished line: poll reports a hang-up or an error, or the terminal's
  // settings cannot be read any more.
  bool LineIsDead() const {
    const int fd = port_->handle();
    if (fd < 0) return true;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) return true;
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) {
      return errno == EIO || errno == ENXIO || errno == ENODEV || errno == EBADF;
    }
    return false;
  }

  void ErrorOccurred(QSerialPort::SerialPortError error) {
    if (opening_ || !IsOpen()) return;
    switch (error) {
      case QSerialPort::ResourceError:
        // Adapter unplugged, line hung up. A full kernel buffer (EAGAIN) is not fatal.
        if (Is(port_->errorString(), EAGAIN) && !LineIsDead()) return;
        break;
      case QSerialPort::ReadError:
      case QSerialPort::WriteError:
      case QSerialPort::UnknownError:
        // A hung-up terminal reads as end of file, which Qt reports as a read error; it
        // would report it again on every turn of the event loop.
        if (!LineIsDead()) return;
        break;
      default:
        return;
    }
    CloseByError();
  }

  // Closes at once, so the port reads as not open; the listeners hear of it from the event
  // loop, unless the port was opened again in between.
  void CloseByError() {
    port_->close();
    const unsigned closed_generation = generation_;
    QMetaObject::invokeMethod(
        port_.get(),
        [this, closed_generation] {
          if (closed_generation == generation_ && !IsOpen() && OnClosedByError) OnClosedByError();
        },
        Qt::QueuedConnection);
  }

  void DataArrived() {
    if (data_event_pending_) return;
    data_event_pending_ = true;
    QMetaObject::invokeMethod(
        port_.get(),
        [this] {
          data_event_pending_ = false;
          if (IsOpen() && OnDataArrived) OnDataArrived();
        },
        Qt::QueuedConnection);
  }

  std::unique_ptr<QSerialPort> port_;  // created at the first open, kept for the device's life
  unsigned generation_ = 0;            // counts the opens
  bool opening_ = false;
  bool data_event_pending_ = false;
};

}  // namespace

std::unique_ptr<TComPortDevice> MakeSerialDevice() { return std::make_unique<SerialDevice>(); }
