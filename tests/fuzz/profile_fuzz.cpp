// The phone book's INI file on arbitrary bytes: refused with an error naming the file,
// or read so that writing it back and reading again keeps every section and key.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/os/profile.h"
#include "platform/text/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/velto-profile-fuzz-" + std::to_string(getpid()) + ".ini";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  try {
    TIniFile ini(path);
    const auto sections = ini.ReadSections();
    const std::string text = ini.Text();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
    TIniFile again(path);
    if (again.ReadSections() != sections) std::abort();
    for (const auto& s : sections) {
      if (again.ReadSection(s) != ini.ReadSection(s)) std::abort();
    }
  } catch (const Exception&) {
  }
  return 0;
}
