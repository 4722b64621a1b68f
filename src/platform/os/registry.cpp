/*
 * Gives key and value access over a registry store that is loaded whole into memory. Opening a key
 * resolves its path, loads the store and keeps that copy, from which the reading methods answer
 * until the key is closed or changed. A write or delete loads a fresh copy, edits it, saves it and
 * only then adopts it, so a refused save leaves the object as it was. For the serial device key
 * the values come from a merged list that is rebuilt whenever the copy is replaced.
 */
#include "platform/os/registry.h"

#include "platform/os/serial_map.h"
#include "platform/text/exceptions.h"

namespace {

[[noreturn]] void SetDataFailed(const std::string& name) {
  throw ERegistryException("Failed to set data for '" + name + "'");
}

// Compares the text as it stands, so the path must already be normalized, as the results of
// Resolve are.
bool IsVolatileKey(HKEY root, const std::string& path) {
  return root == HKEY_LOCAL_MACHINE && SameRegistryName(path, kSerialCommKey);
}

// The Windows keys above the volatile one always exist.
bool IsAlwaysPresent(HKEY root, const std::string& path) {
  return root == HKEY_LOCAL_MACHINE &&
         (SameRegistryName(path, "HARDWARE") || SameRegistryName(path, "HARDWARE\\DEVICEMAP"));
}

// The store writes a path unescaped into a one-line [key] header, so a line break in it would
// split the header.
bool ValidKeyPath(const std::string& path) {
  for (char c : path) {
    if (c == '\n' || c == '\r' || c == '\0') return false;
  }
  return true;
}

}  // namespace

TRegistry::TRegistry() = default;

TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(HKEY root) {
  // path_ was resolved under the old root and would name another key under the new one.
  CloseKey();
  root_ = root;
}

// With "SOFTWARE\A" open, "B" gives "SOFTWARE\A\B", "\B" gives "B" and an empty key gives the open
// key itself. With no key open, the path starts at the root either way.
std::string TRegistry::Resolve(const std::string& key) const {
  const bool relative = key.empty() || key[0] != '\\';
  if (relative && open_) return NormalizeKeyPath(path_ + "\\" + key);
  return NormalizeKeyPath(key);
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  return Open(key, canCreate, false);
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) { return Open(key, false, true); }

bool TRegistry::Open(const std::string& key, bool canCreate, bool readOnly) {
  if (RootKeyName(root_).empty() || !ValidKeyPath(key)) return false;
  const std::string path = Resolve(key);
  const std::string storePath = RegistryStorePath();
  // Results gather in locals until nothing more can be refused, so a false return or an exception
  // leaves the previously open key usable.
  TRegistryStore store = TRegistryStore::Load(storePath);  // damage raises
  const bool isVolatile = IsVolatileKey(root_, path);
  std::vector<std::string> machine;
  if (isVolatile) machine = MachineSerialDevices();
  bool exists = store.KeyExists(root_, path) || IsAlwaysPresent(root_, path);
  // The store gave no entry at this point, so only the machine's devices can still make the key
  // exist.
  if (isVolatile && !exists) exists = !MergeSerialComm(machine, {}).empty();
  if (!exists) {
    if (!canCreate || readOnly) return false;
    store.CreateKey(root_, path);
    try {
      store.Save(storePath);
    } catch (const EInOutError&) {
      return false;
    }
  }
  open_ = true;
  read_only_ = readOnly;
  volatile_ = isVolatile;
  path_ = path;
  store_path_ = storePath;
  store_ = std::move(store);
  machine_ = std::move(machine);
  // Needs open_, volatile_, path_, store_ and machine_ in place, since it builds the list from
  // them.
  RebuildVolatile();
  return true;
}

void TRegistry::CloseKey() {
  open_ = false;
  read_only_ = false;
  volatile_ = false;
  path_.clear();
  store_ = TRegistryStore();
  machine_.clear();
  volatile_values_.clear();
}

// Loads the store anew instead of using store_, so it works without an open key and sees what
// others saved since.
bool TRegistry::KeyExists(const std::string& key) const {
  if (RootKeyName(root_).empty()) return false;
  const std::string path = Resolve(key);
  const TRegistryStore store = TRegistryStore::Load(RegistryStorePath());
  if (store.KeyExists(root_, path) || IsAlwaysPresent(root_, path)) return true;
  return IsVolatileKey(root_, path) && !MergeSerialComm(MachineSerialDevices(), {}).empty();
}

// Uses the devices gathered when the key was opened; one attached later appears only after the key
// is opened again.
void TRegistry::RebuildVolatile() {
  volatile_values_.clear();
  if (!open_ || !volatile_) return;
  const TRegKey* key = store_.FindKey(root_, path_);
  volatile_values_ = MergeSerialComm(machine_, key ? key->Values : std::vector<TRegValue>());
}

const std::vector<TRegValue>* TRegistry::Values() const {
  if (!open_) return nullptr;
  if (volatile_) return &volatile_values_;
  const TRegKey* key = store_.FindKey(root_, path_);
  // Null is normal for an open key that has no entry of its own, such as one that exists only as
  // the parent of deeper keys.
  return key ? &key->Values : nullptr;
}

const TRegValue* TRegistry::Find(const std::string& name) const {
  const auto* values = Values();
  return values ? FindRegValue(*values, name) : nullptr;
}

bool TRegistry::ValueExists(const std::string& name) const { return Find(name) != nullptr; }

std::vector<std::string> TRegistry::GetValueNames() const {
  std::vector<std::string> names;
  if (const auto* values = Values()) {
    for (const auto& v : *values) names.push_back(v.Name);
  }
  return names;
}

// A missing value and one of another type both give rdUnknown; ValueExists tells them apart.
TRegDataType TRegistry::GetDataType(const std::string& name) const {
  const TRegValue* v = Find(name);
  if (!v) return rdUnknown;
  switch (v->Type) {
    case REG_SZ:
      return rdString;
    case REG_EXPAND_SZ:
      return rdExpandString;
    case REG_DWORD:
      return rdInteger;
    case REG_BINARY:
      return rdBinary;
    default:
      return rdUnknown;
  }
}

int32_t TRegistry::ReadInteger(const std::string& name) const {
  const TRegValue* v = Find(name);
  if (!v) throw ERegistryException("Failed to get data for '" + name + "'");
  if (v->Type != REG_DWORD) throw ERegistryException("Invalid data type for '" + name + "'");
  // The stored bits are taken as signed: ffffffff reads as -1.
  return static_cast<int32_t>(v->Dword);
}

std::string TRegistry::ReadString(const std::string& name) const {
  const TRegValue* v = Find(name);
  if (!v) return "";
  if (v->IsString()) return v->Text;
  throw ERegistryException("Invalid data type for '" + name + "'");
}

void TRegistry::Write(const TRegValue& value) {
  if (!open_ || read_only_) SetDataFailed(value.Name);
  for (char c : value.Name) {
    // Only names are checked, because the store can write such characters in a text value as hex
    // bytes.
    if (c == '\n' || c == '\r' || c == '\0') SetDataFailed(value.Name);
  }
  // Read the store again so that a write never replaces what another use wrote (or
  // a store damaged since the key was opened: that raises its error here).
  TRegistryStore fresh = TRegistryStore::Load(store_path_);
  // CreateKey also covers a key that has no entry in the fresh copy, for instance one known only
  // from its devices or subkeys.
  SetRegValue(fresh.CreateKey(root_, path_).Values, value);
  try {
    fresh.Save(store_path_);
  } catch (const EInOutError&) {
    SetDataFailed(value.Name);
  }
  store_ = std::move(fresh);
  RebuildVolatile();
}

void TRegistry::WriteInteger(const std::string& name, int32_t value) {
  Write(TRegValue::Integer(name, value));
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  Write(TRegValue::String(name, value));
}

void TRegistry::WriteExpandString(const std::string& name, const std::string& value) {
  Write(TRegValue::ExpandString(name, value));
}

bool TRegistry::DeleteValue(const std::string& name) {
  if (!open_ || read_only_) return false;
  TRegistryStore fresh = TRegistryStore::Load(store_path_);
  TRegKey* key = fresh.FindKey(root_, path_);
  // Only stored entries can be deleted; a serial entry that comes from the machine alone gives
  // false.
  if (!key || !DeleteRegValue(key->Values, name)) return false;
  try {
    fresh.Save(store_path_);
  } catch (const EInOutError&) {
    return false;
  }
  store_ = std::move(fresh);
  RebuildVolatile();
  return true;
}
