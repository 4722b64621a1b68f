/*
 * Runs the simulator behind a pseudo-terminal and keeps the registry entries that lead the program
 * to it. On each timer tick, Pump passes the bytes read from the master to the simulator, advances
 * its clock and writes its output back. The remaining functions add and remove the COM map entries
 * and link settings in the store.
 */
#include "support/pty_far_end.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <vector>

#include "platform/os/registry.h"
#include "platform/os/registry_store.h"
#include "platform/os/serial_map.h"
#include "startup/setup_form.h"

PtyFarEnd::PtyFarEnd(sim::SimConfig config) : sim_(std::move(config)) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  char name[256] = {};
  // On failure hold_ is still -1, so Valid() is false, and the timer is never started.
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
      ptsname_r(master_, name, sizeof name) != 0) {
    return;
  }
  slave_path_ = name;
  hold_ = open(name, O_RDWR | O_NOCTTY);
  termios raw{};
  if (hold_ >= 0 && tcgetattr(hold_, &raw) == 0) {
    // Raw mode turns off echo, line buffering and CR/LF translation, which would alter a binary
    // protocol or send the simulator its own bytes back.
    cfmakeraw(&raw);
    tcsetattr(hold_, TCSANOW, &raw);
  }
  // Pump's read loop ends when a read finds nothing; a blocking master would stall the event loop
  // there.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  last_ = std::chrono::steady_clock::now();
  pump_.OnTimer = [this] { Pump(); };
  pump_.SetEnabled(true);
}

PtyFarEnd::~PtyFarEnd() { Unplug(); }

void PtyFarEnd::Unplug() {
  // The timer stops before the descriptors close, so no tick uses them afterwards. Setting both to
  // -1 lets the destructor call this again after an explicit Unplug.
  pump_.SetEnabled(false);
  if (hold_ >= 0) close(hold_);
  if (master_ >= 0) close(master_);
  hold_ = master_ = -1;
}

void PtyFarEnd::Pump() {
  uint8_t buffer[1024];
  for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;) {
    sim_.Receive(buffer, static_cast<size_t>(n));
  }
  const auto now = std::chrono::steady_clock::now();
  // Uses measured time, not the timer's nominal 2 ms: a tick that comes 30 ms after the last
  // advances the simulator by 30 ms.
  sim_.AdvanceNs(std::chrono::duration_cast<std::chrono::nanoseconds>(now - last_).count());
  last_ = now;
  const std::vector<uint8_t> out = sim_.TakeOutput();
  if (!out.empty() && write(master_, out.data(), out.size()) < 0) ADD_FAILURE() << "pty write";
}

// The first entry that names a COM number wins: an earlier device mapped to the same
// number (a pseudo-terminal since gone, or reused by another program) would stand in
// front of this one, so it goes.
void MapComPort(const std::string& device_path, int number) {
  const std::string com = "COM" + std::to_string(number);
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  reg.OpenKey(std::string("\\") + kSerialCommKey, true);
  for (const std::string& name : reg.GetValueNames()) {
    // This device's own entry is skipped because WriteString below overwrites it.
    if (name != device_path && reg.GetDataType(name) == rdString &&
        SameRegistryName(reg.ReadString(name), com)) {
      reg.DeleteValue(name);
    }
  }
  reg.WriteString(device_path, com);
}

ComPortsMapped::ComPortsMapped(std::vector<std::pair<std::string, int>> map)
    : map_(std::move(map)) {
  for (const auto& [path, number] : map_) MapComPort(path, number);
}

ComPortsMapped::~ComPortsMapped() {
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  // Opened without creating: if the key is gone, there is nothing to delete.
  if (!reg.OpenKey(std::string("\\") + kSerialCommKey, false)) return;
  for (const auto& entry : map_) reg.DeleteValue(entry.first);
}

namespace {
// Must match the names StoreLinkSettings writes, or ClearLinkSettings would leave a value behind.
constexpr const char* kLinkValues[] = {"StartMode", "Delay",   "ComNum",
                                       "Method",    "NonTapi", "Modem"};
}  // namespace

void StoreLinkSettings(int com_num, int method, const std::string& line_device) {
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  reg.OpenKey(kConfigKey, true);
  reg.WriteInteger("StartMode", smLampsOn);
  reg.WriteInteger("Delay", 1);
  reg.WriteInteger("ComNum", com_num);
  reg.WriteInteger("Method", method);
  reg.WriteInteger("NonTapi", 0);
  reg.WriteString("Modem", line_device);
}

void ClearLinkSettings() {
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  reg.OpenKey(kConfigKey, true);
  for (const char* name : kLinkValues) reg.DeleteValue(name);
}
