// The registry store's parser on arbitrary text: it either refuses the text with
// its error or gives a store whose export text parses back to the same store.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/os/registry_store.h"
#include "platform/text/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const TRegistryStore store = TRegistryStore::Parse(text, "fuzz.reg");
    const std::string once = store.Text();
    const std::string twice = TRegistryStore::Parse(once, "fuzz.reg").Text();
    if (once != twice) std::abort();
  } catch (const ERegistryException&) {
  }
  return 0;
}
