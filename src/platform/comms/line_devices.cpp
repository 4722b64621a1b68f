#include "platform/comms/line_devices.h"

#include "platform/os/registry.h"

std::vector<std::pair<std::string, std::string>> LineDevices() {
  std::vector<std::pair<std::string, std::string>> devices;
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  if (!reg.OpenKeyReadOnly(kLineDevicesKey)) return devices;
  for (const std::string& name : reg.GetValueNames()) {
    devices.emplace_back(name, reg.ReadString(name));
  }
  return devices;
}
