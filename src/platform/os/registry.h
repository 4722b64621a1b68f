#pragma once
// Registry access of the class library, over the registry store (registry_store.h).
//
// Create one object per use, open a key, read or write its values, close it:
//
//   TRegistry reg;
//   reg.SetRootKey(HKEY_LOCAL_MACHINE);
//   reg.OpenKey("SOFTWARE\\KTL\\Velto2000\\Config", true);
//   int delay = reg.ReadInteger("Delay");  // ERegistryException when missing or no dword
//   reg.WriteInteger("Delay", 3);         // ERegistryException "Failed to set data for 'Delay'"
//   reg.CloseKey();
//
// Each OpenKey reads the store once; reads answer from that copy. Each write reads the
// store again, changes the one value and writes the whole store atomically.
//
// A damaged store (one that cannot be parsed) is never replaced: OpenKey,
// OpenKeyReadOnly, KeyExists and every write raise ERegistryException "Damaged
// registry store '<file>', line <n>: ...".
//
// The key HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM is volatile: opening it
// builds it from the machine's serial devices merged with the entries written in the
// store under it, which win (serial_map.h). It exists when either gives an entry or the
// store names the key. Writes to it go to the store.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/registry_store.h"

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

class TRegistry {
 public:
  TRegistry();  // RootKey HKEY_CURRENT_USER, as in the class library; no key open
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  HKEY RootKey() const { return root_; }
  // Closes the open key, then changes the root.
  void SetRootKey(HKEY root);

  // Opens a key below RootKey; the path is not case-sensitive. With a leading
  // backslash it starts at the root, without one it is relative to the open key (if
  // any). canCreate: a missing key is created at once (written to the store); a store
  // that cannot be written then gives false. On false the previously open key stays.
  bool OpenKey(const std::string& key, bool canCreate);
  // Opens an existing key for reading; writes to it fail. False when it does not exist.
  bool OpenKeyReadOnly(const std::string& key);
  void CloseKey();
  // The open key's path without a leading backslash ("" when none is open).
  std::string CurrentPath() const { return open_ ? path_ : std::string(); }
  bool KeyExists(const std::string& key) const;

  bool ValueExists(const std::string& name) const;
  // The names of the open key's values in the registry's enumeration order.
  std::vector<std::string> GetValueNames() const;
  TRegDataType GetDataType(const std::string& name) const;

  // A REG_DWORD value. Raises ERegistryException "Failed to get data for '<name>'"
  // when the value is missing (or no key is open) and "Invalid data type for '<name>'"
  // when it is not a REG_DWORD.
  int32_t ReadInteger(const std::string& name) const;
  // A REG_SZ or REG_EXPAND_SZ value (not expanded). A missing value reads as empty
  // text; any other type raises ERegistryException "Invalid data type for '<name>'".
  std::string ReadString(const std::string& name) const;

  // Write a REG_DWORD, REG_SZ or REG_EXPAND_SZ value. Raise ERegistryException
  // "Failed to set data for '<name>'" when no key is open, the key was opened read-only
  // or the write is refused (the store file or its folder is not writable); the store
  // keeps what it had.
  void WriteInteger(const std::string& name, int32_t value);
  void WriteString(const std::string& name, const std::string& value);
  void WriteExpandString(const std::string& name, const std::string& value);
  // Deletes a value; false when there is none or the store cannot be written.
  bool DeleteValue(const std::string& name);

 private:
  std::string Resolve(const std::string& key) const;
  bool Open(const std::string& key, bool canCreate, bool readOnly);
  const std::vector<TRegValue>* Values() const;
  const TRegValue* Find(const std::string& name) const;
  void Write(const TRegValue& value);
  void RebuildVolatile();

  HKEY root_ = HKEY_CURRENT_USER;
  bool open_ = false;
  bool read_only_ = false;
  bool volatile_ = false;
  std::string path_;
  std::string store_path_;
  TRegistryStore store_;                    // the copy read by OpenKey
  std::vector<std::string> machine_;        // the volatile key: the machine's devices
  std::vector<TRegValue> volatile_values_;  // the volatile key as built
};
