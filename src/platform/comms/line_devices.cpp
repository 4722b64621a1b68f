#include "platform/comms/line_devices.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/os/registry.h"
#include "platform/os/serial_map.h"

std::vector<std::pair<std::string, std::string>> LineDevices(const std::string& key) {
  std::vector<std::pair<std::string, std::string>> devices;
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  if (!reg.OpenKeyReadOnly(key)) return devices;
  for (const std::string& name : reg.GetValueNames()) {
    devices.emplace_back(name, reg.ReadString(name));
  }
  return devices;
}

std::vector<std::pair<std::string, std::string>> MachineModemDevices(
    const std::string& byIdFolder, const std::vector<std::string>& devicePaths) {
  namespace fs = std::filesystem;
  std::vector<std::pair<std::string, std::string>> adapters;
  std::error_code ec;
  for (fs::directory_iterator it(byIdFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path device = fs::canonical(it->path(), ec);
    if (ec) {
      // The loop condition also tests ec, so an error left set here would end the scan and lose
      // the remaining adapters.
      ec.clear();  // a link to an adapter just unplugged
      continue;
    }
    adapters.emplace_back(it->path().string(), device.string());
  }
  // Directory iteration has no defined order; sorting keeps the list stable between calls.
  std::sort(adapters.begin(), adapters.end());
  std::vector<std::string> others;
  for (const std::string& path : devicePaths) {
    const bool named = std::any_of(adapters.begin(), adapters.end(),
                                   [&](const auto& a) { return a.second == path; });
    if (!named) others.push_back(path);
  }
  // The COM name is not used: the path serves as both name and device.
  for (const auto& [path, com] : MachineComNames(others)) adapters.emplace_back(path, path);
  return adapters;
}

std::vector<std::pair<std::string, std::string>> LineDeviceChoices(const std::string& key) {
  std::vector<std::pair<std::string, std::string>> choices = LineDevices(key);
  const size_t named = choices.size();
  for (auto& device : MachineModemDevices("/dev/serial/by-id", MachineSerialDevices())) {
    const auto end = choices.begin() + static_cast<std::ptrdiff_t>(named);
    const bool taken = std::any_of(choices.begin(), end, [&](const auto& c) {
      return c.second == device.first || c.second == device.second;
    });
    if (!taken) choices.push_back(std::move(device));
  }
  return choices;
}
