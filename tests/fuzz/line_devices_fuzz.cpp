// The named line devices on arbitrary store entries: names, device texts and value
// types of the input's choosing, saved in a store of this process. The devices read
// back are the key's values in their order, with their texts as saved, unless a
// value is not a string: then the first such value is refused by name. The device
// selection offers them first, as they are, and adds no device one of them names.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_reach.h"
#include "fuzz_scratch.h"
#include "fuzz_seeds.h"
#include "platform/comms/line_devices.h"
#include "platform/os/registry_store.h"
#include "platform/text/exceptions.h"

namespace {
constexpr const char* kKey = "SOFTWARE\\KTL\\Velto2000\\LineDevices";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string& store = RemovedAtExit(ScratchPath("velto-line-devices-fuzz") + ".reg");
  setenv("VELTO_REGISTRY", store.c_str(), 1);
  // Two modems: the count and the value types from the input's end, the texts from its
  // front (each ended by a backslash and one other character).
  SeedInput two;
  two.Number(2).Number(2).Number(2);
  const std::string texts = "Office modem\\a/dev/ttyUSB1\\aLab\\a/dev/ttyS4\\a";
  two.Bytes(std::vector<uint8_t>(texts.begin(), texts.end()));
  WriteSeeds({{"two-modems", two.Data()}});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  TRegistryStore store;
  TRegKey& key = store.CreateKey(HKEY_LOCAL_MACHINE, kKey);
  const int count = in.ConsumeIntegralInRange(0, 12);
  for (int i = 0; i < count; ++i) {
    std::string name = in.ConsumeRandomLengthString(24);
    // Line breaks and NULs are no part of a value name (the registry refuses them).
    name.erase(std::remove_if(name.begin(), name.end(),
                              [](char c) { return c == '\n' || c == '\r' || c == '\0'; }),
               name.end());
    const std::string device = in.ConsumeRandomLengthString(40);
    switch (in.ConsumeIntegralInRange(0, 7)) {
      case 0:
        SetRegValue(key.Values, TRegValue::Integer(name, static_cast<int32_t>(device.size())));
        break;
      case 1:
        SetRegValue(key.Values, TRegValue::ExpandString(name, device));
        break;
      default:
        SetRegValue(key.Values, TRegValue::String(name, device));
        break;
    }
  }
  store.Save(RegistryStorePath());

  const auto first_other = std::find_if(key.Values.begin(), key.Values.end(),
                                        [](const TRegValue& v) { return !v.IsString(); });
  try {
    const auto devices = LineDevices(kKey);
    Check(first_other == key.Values.end());
    Check(devices.size() == key.Values.size());
    for (size_t i = 0; i < devices.size(); ++i) {
      Check(devices[i].first == key.Values[i].Name && devices[i].second == key.Values[i].Text);
    }
    const auto choices = LineDeviceChoices(kKey);
    Check(choices.size() >= devices.size() &&
          std::equal(devices.begin(), devices.end(), choices.begin()));
    for (size_t i = devices.size(); i < choices.size(); ++i) {
      for (const auto& d : devices)
        Check(d.second != choices[i].first && d.second != choices[i].second);
    }
    Reached(devices.empty() ? "no-devices" : "devices-read");
  } catch (const ERegistryException& e) {
    Check(first_other != key.Values.end());
    Check(std::string(e.what()) == "Invalid data type for '" + first_other->Name + "'");
    Reached("other-type-refused");
  }
  return 0;
}
