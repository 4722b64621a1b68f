// The registry store's parser on arbitrary text: it either refuses the text with
// its error or gives a store whose export text parses back to the same store, value
// for value. And any bytes saved as a value (a string, an expandable string, binary
// data) read back as they were saved.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/os/registry_store.h"
#include "platform/text/exceptions.h"

namespace {

bool SameKeys(const TRegistryStore& a, const TRegistryStore& b) {
  if (a.Keys().size() != b.Keys().size()) return false;
  for (size_t i = 0; i < a.Keys().size(); ++i) {
    const TRegKey &x = a.Keys()[i], &y = b.Keys()[i];
    if (x.Root != y.Root || x.Path != y.Path || x.Values != y.Values) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const TRegistryStore store = TRegistryStore::Parse(text, "fuzz.reg");
    const std::string once = store.Text();
    const TRegistryStore again = TRegistryStore::Parse(once, "fuzz.reg");
    Check(again.Text() == once);
    Check(SameKeys(store, again));
  } catch (const ERegistryException&) {
  }

  TRegistryStore saved;
  TRegKey& key = saved.CreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\KTL\\Velto2000\\Config");
  SetRegValue(key.Values, TRegValue::String("Text", text));
  SetRegValue(key.Values, TRegValue::ExpandString("Expand", text));
  TRegValue binary;
  binary.Name = "Bytes";
  binary.Type = REG_BINARY;
  binary.Bytes.assign(data, data + size);
  SetRegValue(key.Values, binary);
  Check(SameKeys(TRegistryStore::Parse(saved.Text(), "fuzz.reg"), saved));
  return 0;
}
