#pragma once
// The registry store: the machine's registry kept in one text file in the registry
// export format, types kept:
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\KTL\Velto2000\Config]
//   "Delay"=dword:00000003
//   "Modem"="Line 1 \"fast\""
//   "Path"=hex(2):25,54,45,4d,50,25,00
//   @="the key's default value"
//
// Strings are quoted with \\ and \" as the only escapes; a REG_SZ holding a line
// break or a NUL is written as hex(1):...; REG_EXPAND_SZ is hex(2): (text bytes and a
// terminating 00); any other type is hex:... (REG_BINARY) or hex(<type>):..., and hex
// lists may go on over lines that end with a backslash. Lines starting with ';' are
// comments. Keys and value names compare without regard to case; keys and values keep
// the order of the file (new ones are appended). Sections that name the same key are
// one key, and a value named twice takes the later data (as an import would).
//
// Location: $VELTO_REGISTRY (the file's full path) when set, else
// $XDG_CONFIG_HOME/velto2000/registry.reg (default ~/.config/velto2000/registry.reg).
#include <cstdint>
#include <string>
#include <vector>

using HKEY = uint32_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;
constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;

constexpr uint32_t REG_NONE = 0;
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_EXPAND_SZ = 2;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;
constexpr uint32_t REG_MULTI_SZ = 7;
constexpr uint32_t REG_QWORD = 11;

struct TRegValue {
  std::string Name;  // "" = the key's default value ("@")
  uint32_t Type = REG_NONE;
  std::string Text;            // REG_SZ, REG_EXPAND_SZ
  uint32_t Dword = 0;          // REG_DWORD
  std::vector<uint8_t> Bytes;  // every other type, as stored

  static TRegValue String(const std::string& name, const std::string& text);
  static TRegValue ExpandString(const std::string& name, const std::string& text);
  static TRegValue Integer(const std::string& name, int32_t value);
  bool IsString() const { return Type == REG_SZ || Type == REG_EXPAND_SZ; }
  bool operator==(const TRegValue&) const = default;
};

struct TRegKey {
  HKEY Root = HKEY_LOCAL_MACHINE;
  std::string Path;               // components joined by '\', no leading backslash
  std::vector<TRegValue> Values;  // in enumeration order
};

// Key paths: components separated by backslashes; leading, trailing and doubled
// backslashes are dropped ("\SOFTWARE\\KTL\" -> "SOFTWARE\KTL").
std::string NormalizeKeyPath(const std::string& path);
// Names of keys and values compare without regard to (ASCII) case.
bool SameRegistryName(const std::string& a, const std::string& b);
// "HKEY_LOCAL_MACHINE" etc.; "" for an unknown root.
std::string RootKeyName(HKEY root);

const TRegValue* FindRegValue(const std::vector<TRegValue>& values, const std::string& name);
// Replaces the value of that name where it stands, or appends it.
void SetRegValue(std::vector<TRegValue>& values, const TRegValue& value);
bool DeleteRegValue(std::vector<TRegValue>& values, const std::string& name);

class TRegistryStore {
 public:
  // Parses export text. Raises ERegistryException "Damaged registry store '<file>',
  // line <n>: <what is wrong>" when it cannot. Blank text is an empty store.
  static TRegistryStore Parse(const std::string& text, const std::string& fileName);
  // Reads the file: a missing file is an empty store; damage as Parse; a file that
  // exists but cannot be read raises ERegistryException naming it.
  static TRegistryStore Load(const std::string& path);
  // The export text of the store.
  std::string Text() const;
  // Writes Text() atomically, creating the store's folder when missing; a new file
  // is readable by its owner only. Raises
  // EInOutError (the file unchanged) when the file or its folder is not writable.
  void Save(const std::string& path) const;

  // A key exists when the store names it or a key below it; a root key always exists.
  bool KeyExists(HKEY root, const std::string& path) const;
  const TRegKey* FindKey(HKEY root, const std::string& path) const;
  TRegKey* FindKey(HKEY root, const std::string& path);
  // The key, appended (empty) when the store does not name it.
  TRegKey& CreateKey(HKEY root, const std::string& path);
  const std::vector<TRegKey>& Keys() const { return keys_; }

 private:
  std::vector<TRegKey> keys_;
};

// Where the store lives (see above).
std::string RegistryStorePath();
