#include "platform/os/serial_map.h"

#include <string>

// Interim: only the fallback; the registry-backed map replaces this.
std::vector<std::pair<std::string, std::string>> SerialCommEntries() { return {}; }

std::string ComPortDevicePath(int number) {
  for (const auto& [path, name] : SerialCommEntries()) {
    if (name == "COM" + std::to_string(number)) return path;
  }
  return "/dev/ttyS" + std::to_string(number - 1);
}
