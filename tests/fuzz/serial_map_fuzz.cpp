// The serial-port map on arbitrary device paths and store entries (one per input
// line; the store's lines are "name=COM name", a line without '=' a number value).
// Every machine device gets one COM name, in ascending order; the non-ttyS devices
// get numbers of their own; the merge ends with the store's entries in their order
// and keeps only the machine entries no store entry names.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/os/registry_store.h"
#include "platform/os/serial_map.h"

namespace {

int ComNumber(const std::string& com) { return std::stoi(com.substr(3)); }

bool IsTtyS(const std::string& path) {
  const std::string base = path.substr(path.find_last_of('/') + 1);
  return base.size() > 4 && base.compare(0, 4, "ttyS") == 0 &&
         base.find_first_not_of("0123456789", 4) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> devices;
  std::vector<TRegValue> store;
  bool in_store = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() && !in_store) {
      in_store = true;  // a blank line ends the devices
    } else if (!in_store) {
      devices.push_back(line);
    } else if (const auto eq = line.find('='); eq != std::string::npos) {
      store.push_back(TRegValue::String(line.substr(0, eq), line.substr(eq + 1)));
    } else {
      store.push_back(TRegValue::Integer(line, static_cast<int32_t>(line.size())));
    }
  }

  const auto names = MachineComNames(devices);
  Check(names.size() == devices.size());
  std::multiset<std::string> given(devices.begin(), devices.end()), named;
  int previous = 0;
  std::set<int> others;
  for (const auto& [path, com] : names) {
    named.insert(path);
    Check(com.rfind("COM", 0) == 0);
    const int n = ComNumber(com);
    Check(n >= 1 && n >= previous);
    previous = n;
    if (!IsTtyS(path)) Check(others.insert(n).second);
  }
  Check(named == given);

  const std::vector<TRegValue> merged = MergeSerialComm(devices, store);
  Check(merged.size() >= store.size());
  const size_t machine = merged.size() - store.size();
  for (size_t i = 0; i < store.size(); ++i) Check(merged[machine + i] == store[i]);
  for (size_t i = 0; i < machine; ++i) {
    Check(merged[i].IsString() && FindRegValue(store, merged[i].Name) == nullptr);
    for (const TRegValue& v : store)
      Check(!(v.IsString() && SameRegistryName(v.Text, merged[i].Text)));
  }
  return 0;
}
