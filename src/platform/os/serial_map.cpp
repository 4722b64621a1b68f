/*
 * Works out which COM name belongs to which serial device, and back again. The device paths Qt
 * reports are numbered by MachineComNames, then merged with the registry store's values so that a
 * stored entry displaces a machine entry with the same path or COM name. SerialCommEntries runs
 * that chain and ComPortDevicePath searches its result. No state is kept between calls: each
 * lookup reads the store and enumerates the ports again.
 */
#include "platform/os/serial_map.h"

#include <QSerialPortInfo>
#include <algorithm>
#include <cctype>
#include <string>

namespace {

// "ttyS<n>" -> n, else -1.
int TtySNumber(const std::string& path) {
  // Only the last path component is tested, so "/dev/ttyS3" gives 3, while "ttyS" alone or
  // "ttyS1a" gives -1.
  const auto slash = path.find_last_of('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.size() <= 4 || base.compare(0, 4, "ttyS") != 0) return -1;
  int n = 0;
  for (size_t i = 4; i < base.size(); ++i) {
    // The bound is tested before the multiplication, so n never passes 1000009 and cannot overflow
    // int.
    if (!std::isdigit(static_cast<unsigned char>(base[i])) || n > 100000) return -1;
    n = n * 10 + (base[i] - '0');
  }
  return n;
}

// Paths in natural order: digit runs compare as numbers (ttyUSB2 before ttyUSB10).
bool NaturalLess(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool da = std::isdigit(static_cast<unsigned char>(a[i]));
    const bool db = std::isdigit(static_cast<unsigned char>(b[j]));
    if (da && db) {
      size_t ei = i, ej = j;
      while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
      while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
      const std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
      // Leading zeros are dropped so that a longer run means a larger number, without converting
      // to an integer that could overflow. An all-zero run has no other character; min turns npos
      // into the size and leaves an empty string.
      const std::string ta = na.substr(std::min(na.find_first_not_of('0'), na.size()));
      const std::string tb = nb.substr(std::min(nb.find_first_not_of('0'), nb.size()));
      if (ta.size() != tb.size()) return ta.size() < tb.size();
      if (ta != tb) return ta < tb;
      i = ei;
      j = ej;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  // One path has run out here, so the one with less text left sorts first. Paths differing only in
  // leading zeros compare as equivalent.
  return a.size() - i < b.size() - j;
}

}  // namespace

std::vector<std::string> MachineSerialDevices() {
  std::vector<std::string> paths;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    const std::string path = info.systemLocation().toStdString();
    if (!path.empty() && std::find(paths.begin(), paths.end(), path) == paths.end()) {
      paths.push_back(path);
    }
  }
  return paths;
}

std::vector<std::pair<std::string, std::string>> MachineComNames(
    const std::vector<std::string>& devicePaths) {
  // ttyS<n> -> COM<n+1>; other devices, in natural path order, follow the highest ttyS number.
  std::vector<std::pair<int, std::string>> numbered;
  std::vector<std::string> others;
  // Stays 0 when there is no ttyS device, so the other devices then start at COM1.
  int highest = 0;
  for (const std::string& path : devicePaths) {
    const int n = TtySNumber(path);
    if (n >= 0) {
      numbered.emplace_back(n + 1, path);
      highest = std::max(highest, n + 1);
    } else {
      others.push_back(path);
    }
  }
  std::sort(others.begin(), others.end(), NaturalLess);
  // With ttyS0, ttyS4, ttyUSB10 and ttyUSB2, highest is 5, so ttyUSB2 becomes COM6 and ttyUSB10
  // COM7. The gap at COM2 to COM4 is not filled.
  for (const std::string& path : others) numbered.emplace_back(++highest, path);
  std::stable_sort(numbered.begin(), numbered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<std::string, std::string>> names;
  for (const auto& [number, path] : numbered)
    names.emplace_back(path, "COM" + std::to_string(number));
  return names;
}

std::vector<TRegValue> MergeSerialComm(const std::vector<std::string>& devicePaths,
                                       const std::vector<TRegValue>& storeValues) {
  std::vector<TRegValue> merged;
  for (const auto& [path, com] : MachineComNames(devicePaths)) {
    // Either match drops the machine entry. Its COM number is not handed to another device, as
    // numbering is already finished.
    bool overridden = FindRegValue(storeValues, path) != nullptr;
    for (const TRegValue& v : storeValues) {
      if (v.IsString() && SameRegistryName(v.Text, com)) overridden = true;
    }
    if (!overridden) merged.push_back(TRegValue::String(path, com));
  }
  merged.insert(merged.end(), storeValues.begin(), storeValues.end());
  return merged;
}

std::vector<std::pair<std::string, std::string>> SerialCommEntries() {
  const TRegistryStore store = TRegistryStore::Load(RegistryStorePath());
  const TRegKey* key = store.FindKey(HKEY_LOCAL_MACHINE, kSerialCommKey);
  std::vector<std::pair<std::string, std::string>> entries;
  for (const TRegValue& v :
       MergeSerialComm(MachineSerialDevices(), key ? key->Values : std::vector<TRegValue>())) {
    // Values of other types carry no COM name in Text, so they are left out of the pairs.
    if (v.IsString()) entries.emplace_back(v.Name, v.Text);
  }
  return entries;
}

std::string ComPortDevicePath(int number) {
  const std::string com = "COM" + std::to_string(number);
  for (const auto& [path, name] : SerialCommEntries()) {
    // The first match wins; a store entry is still found although it comes last, because the merge
    // removed the machine entry of that name.
    if (SameRegistryName(name, com)) return path;
  }
  return "/dev/ttyS" + std::to_string(number - 1);
}
