// A profile (INI) file on arbitrary bytes: refused with an error, and then left as
// it is, or read so that a write through the profile (a new section) keeps every
// section, key and value it read, in their order, when the file is read again.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_scratch.h"
#include "platform/os/profile.h"
#include "platform/text/exceptions.h"

namespace {

constexpr const char* kProbe = "velto-fuzz-probe";

using Contents =
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>;

Contents Read(const TIniFile& ini) {
  Contents contents;
  for (const std::string& section : ini.ReadSections()) {
    contents.push_back({section, {}});
    for (const std::string& key : ini.ReadSection(section))
      contents.back().second.emplace_back(key, ini.ReadString(section, key, ""));
  }
  return contents;
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = RemovedAtExit(ScratchPath("velto-profile-fuzz") + ".ini");
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

  Contents before;
  try {
    TIniFile ini(path);
    before = Read(ini);
    if (ini.SectionExists(kProbe)) return 0;
    ini.WriteString(kProbe, "k", "1");
  } catch (const EIniFileError&) {
    Check(FileBytes(path) == bytes);
    return 0;
  }
  TIniFile again(path);
  Contents after = Read(again);
  Check(!after.empty() && after.back().first == kProbe);
  after.pop_back();
  Check(after == before);
  return 0;
}
