/*
 * Keeps a registry as a REGEDIT4 text file: loading parses the text into a flat list of keys with
 * their values, and saving turns the list back into text and replaces the file atomically. No tree
 * is built, so a parent key exists simply because a deeper path begins with its name. Names are
 * compared without regard to ASCII case, and the first spelling met is the one kept. Text that
 * does not fit the format raises an exception with file and line instead of being skipped, since
 * the next save would otherwise lose it.
 */
#include "platform/os/registry_store.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "platform/os/file_io.h"
#include "platform/text/exceptions.h"
#include "platform/text/format.h"

namespace {

// Folds ASCII only and ignores the locale, so the bytes of other UTF-8 characters must match
// exactly.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

struct RootName {
  HKEY root;
  const char* name;
};
// Reading and writing share this table, so a root written by name is found again. KeyHeader uses 0
// for "not found", so no entry may have that value.
constexpr RootName kRoots[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},     {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},   {HKEY_USERS, "HKEY_USERS"},
    {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"},
};

bool KnownRoot(HKEY root) { return !RootKeyName(root).empty(); }

// A name for lookups: case folded as the store compares names.
std::string Folded(const std::string& name) {
  std::string out = name;
  for (char& c : out) c = Lower(c);
  return out;
}

// What an error message quotes of the text it found: a short excerpt at most.
std::string Excerpt(const std::string& text) {
  // Counts bytes: a text of 41 bytes is quoted as its first 40 and "...".
  constexpr size_t kMax = 40;
  return text.size() <= kMax ? text : text.substr(0, kMax) + "...";
}

// Parser of one store text.
class Parser {
 public:
  // Both arguments are held by reference and must outlive the parser; TRegistryStore::Parse runs
  // it within the same expression.
  Parser(const std::string& text, const std::string& fileName) : text_(text), file_(fileName) {}

  std::vector<TRegKey> Run() {
    // A UTF-8 byte-order mark would otherwise become part of the header line and fail the
    // comparison.
    if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
    bool header = false;
    // The current key is held as an index because the elements of keys_ may move as it grows;
    // SIZE_MAX means no [key] line has been read.
    size_t key = SIZE_MAX;
    std::string raw;
    while (NextLine(raw)) {
      const std::string line = Trim(raw);
      if (line.empty()) continue;
      // This test comes before the one for comments, so only blank lines may precede the header. A
      // text without any header line, such as an empty one, gives no keys.
      if (!header) {
        if (line != "REGEDIT4") Fail("expected the header REGEDIT4");
        header = true;
        continue;
      }
      if (line[0] == ';') continue;
      if (line[0] == '[') {
        key = static_cast<size_t>(&KeyHeader(line) - keys_.data());
        continue;
      }
      if (line[0] == '"' || line[0] == '@') {
        if (key == SIZE_MAX) Fail("a value before the first [key] line");
        SetValue(key, ValueLine(line));
        continue;
      }
      Fail("expected a [key] line or a \"name\"=data line");
    }
    return std::move(keys_);
  }

 private:
  // Accepts "\n" and "\r\n" alike, and a last line without a break. line_ goes up with each line
  // handed out, so Fail names the line just read, also inside a continued hex list.
  bool NextLine(std::string& line) {
    if (pos_ >= text_.size()) return false;
    const size_t end = text_.find('\n', pos_);
    const size_t stop = end == std::string::npos ? text_.size() : end;
    line = text_.substr(pos_, stop - pos_);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    pos_ = stop + 1;
    ++line_;
    return true;
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw ERegistryException(
        Format("Damaged registry store '%s', line %d: %s", file_.c_str(), line_, what.c_str()));
  }

  TRegKey& KeyHeader(const std::string& line) {
    // A lone "[" fails here too, so the line has at least two characters when the brackets are cut
    // off.
    if (line.back() != ']') Fail("a [key] line without its closing ']'");
    const std::string inner = line.substr(1, line.size() - 2);
    if (!inner.empty() && inner[0] == '-')
      Fail("removing a key ([-...]) has no place in the store");
    const size_t slash = inner.find('\\');
    const std::string rootName = inner.substr(0, slash);
    HKEY root = 0;
    for (const auto& r : kRoots) {
      if (SameRegistryName(rootName, r.name)) root = r.root;
    }
    if (root == 0) Fail("unknown root key '" + Excerpt(rootName) + "'");
    const std::string path =
        NormalizeKeyPath(slash == std::string::npos ? "" : inner.substr(slash + 1));
    // The root's number contains no backslash, so the first one separates it clearly from the
    // path. A header repeated in other case finds the same entry, and its values join the first
    // key's.
    const std::string lookup = std::to_string(root) + '\\' + Folded(path);
    const auto found = key_index_.find(lookup);
    if (found != key_index_.end()) return keys_[found->second];
    // The size before the insertion is the new key's index. value_index_ must grow together with
    // keys_, as SetValue uses one index for both.
    key_index_.emplace(lookup, keys_.size());
    keys_.push_back(TRegKey{root, path, {}});
    value_index_.emplace_back();
    return keys_.back();
  }

  // As SetRegValue, through the key's index of names: a value named twice takes the
  // later data under its first spelling.
  void SetValue(size_t key, TRegValue value) {
    std::vector<TRegValue>& values = keys_[key].Values;
    // The emplace does nothing when the folded name is known; otherwise it records the slot that
    // the value is about to take.
    const auto [at, added] = value_index_[key].emplace(Folded(value.Name), values.size());
    if (added) {
      values.push_back(std::move(value));
      return;
    }
    value.Name = values[at->second].Name;
    values[at->second] = std::move(value);
  }

  // A quoted string starting at s[i] (the opening quote); i moves past the closing one.
  std::string Quoted(const std::string& s, size_t& i) const {
    // Only a backslash and a quote may follow a backslash. For "a\"b" the result is a"b, and i
    // ends at 6, just past the closing quote.
    std::string out;
    ++i;
    while (i < s.size()) {
      const char c = s[i++];
      if (c == '"') return out;
      if (c == '\\') {
        if (i >= s.size()) break;
        const char e = s[i++];
        if (e != '\\' && e != '"') {
          Fail(std::string("unknown escape '\\") + e +
               "' in a string (write \\\\ for a backslash)");
        }
        out += e;
      } else {
        out += c;
      }
    }
    Fail("a string without its closing quote");
  }

  // Gives -1 for anything else; callers test for that before they calculate with the result.
  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  }

  // "xx,xx,...", possibly continued over lines ending with a backslash.
  std::vector<uint8_t> HexList(std::string list) {
    // Joins the continued lines first and splits at the commas afterwards. Continuation lines are
    // taken straight from NextLine, so a ';' line among them is read as data and fails as a hex
    // byte.
    std::string all;
    for (;;) {
      list = Trim(list);
      if (!list.empty() && list.back() == '\\') {
        list.pop_back();
        all += list;
        std::string next;
        if (!NextLine(next)) Fail("a hex list continued past the end of the file");
        list = next;
        continue;
      }
      all += list;
      break;
    }
    std::vector<uint8_t> bytes;
    std::string item;
    const std::string compact = [&] {
      std::string c;
      for (char ch : all)
        if (ch != ' ' && ch != '\t') c += ch;
      return c;
    }();
    // A list without bytes is valid and stands for empty data.
    if (compact.empty()) return bytes;
    size_t i = 0;
    for (;;) {
      const size_t comma = compact.find(',', i);
      item = compact.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
      // Exactly two digits are required, so a trailing comma fails: "01," leaves an empty last
      // item.
      if (item.size() != 2 || HexDigit(item[0]) < 0 || HexDigit(item[1]) < 0) {
        Fail("'" + Excerpt(item) + "' is not a hex byte (two hex digits) in a hex list");
      }
      // For "1f" this gives 1 * 16 + 15 = 31.
      bytes.push_back(static_cast<uint8_t>(HexDigit(item[0]) * 16 + HexDigit(item[1])));
      if (comma == std::string::npos) break;
      i = comma + 1;
    }
    return bytes;
  }

  TRegValue ValueLine(const std::string& line) {
    TRegValue value;
    size_t i = 0;
    // '@' stands for the key's default value, whose name is empty; ValueText writes an empty name
    // back as '@'.
    if (line[0] == '@') {
      i = 1;
    } else {
      value.Name = Quoted(line, i);
    }
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] != '=') Fail("expected '=' after the value's name");
    ++i;
    const std::string data = Trim(line.substr(i));
    if (data.empty()) Fail("a value without data");
    if (data[0] == '"') {
      size_t j = 0;
      value.Type = REG_SZ;
      value.Text = Quoted(data, j);
      if (!Trim(data.substr(j)).empty()) Fail("text after a string's closing quote");
      return value;
    }
    if (data == "-") Fail("removing a value (=-) has no place in the store");
    // Lowered for matching the keywords only. It is as long as data, so positions found in it hold
    // for data as well.
    const std::string lower = [&] {
      std::string l;
      for (char c : data) l += Lower(c);
      return l;
    }();
    if (lower.compare(0, 6, "dword:") == 0) {
      const std::string digits = data.substr(6);
      // Eight hex digits fill 32 bits exactly, so the loop below cannot overflow.
      if (digits.empty() || digits.size() > 8) Fail("dword: needs 1 to 8 hex digits");
      uint32_t v = 0;
      for (char c : digits) {
        if (HexDigit(c) < 0) Fail("dword: needs 1 to 8 hex digits");
        v = v * 16 + static_cast<uint32_t>(HexDigit(c));
      }
      value.Type = REG_DWORD;
      value.Dword = v;
      return value;
    }
    size_t listStart = 0;
    if (lower.compare(0, 4, "hex:") == 0) {
      value.Type = REG_BINARY;
      listStart = 4;
    } else if (lower.compare(0, 4, "hex(") == 0) {
      const size_t close = lower.find(')');
      // The closing parenthesis may stand at 5 to 12, which allows one to eight type digits. In
      // "hex(2):" it is at 5, the colon at 6, and the list starts at 7.
      if (close == std::string::npos || close == 4 || close > 12 || close + 1 >= lower.size() ||
          lower[close + 1] != ':') {
        Fail("expected hex(<type>):");
      }
      uint32_t type = 0;
      for (size_t k = 4; k < close; ++k) {
        if (HexDigit(lower[k]) < 0) Fail("expected hex(<type>): with a hex type number");
        type = type * 16 + static_cast<uint32_t>(HexDigit(lower[k]));
      }
      value.Type = type;
      listStart = close + 2;
    } else {
      Fail("unknown data (expected \"text\", dword:, hex: or hex(<type>):)");
    }
    std::vector<uint8_t> bytes = HexList(data.substr(listStart));
    if (value.Type == REG_SZ || value.Type == REG_EXPAND_SZ) {
      // The text is all the bytes but the terminating 00: a NUL inside is kept.
      if (!bytes.empty() && bytes.back() == 0) bytes.pop_back();
      value.Text.assign(bytes.begin(), bytes.end());
    } else if (value.Type == REG_DWORD) {
      if (bytes.size() != 4) Fail("hex(4): (a dword) needs exactly four bytes");
      // The bytes come least significant first: 03,00,00,00 gives 3.
      value.Dword = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                    (static_cast<uint32_t>(bytes[2]) << 16) |
                    (static_cast<uint32_t>(bytes[3]) << 24);
    } else {
      // Other types keep their raw bytes beside the type number, so they can be written back
      // unchanged.
      value.Bytes = std::move(bytes);
    }
    return value;
  }

  const std::string& text_;
  const std::string& file_;
  size_t pos_ = 0;
  int line_ = 0;
  std::vector<TRegKey> keys_;
  std::unordered_map<std::string, size_t> key_index_;                 // root and folded path -> key
  std::vector<std::unordered_map<std::string, size_t>> value_index_;  // per key
};

// The reverse of Parser::Quoted: these two are the only characters it expects escaped.
std::string QuoteString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A quoted string must fit on one line and has no escape for these characters, so ValueText writes
// such a text as hex(1).
bool NeedsHexForm(const std::string& s) {
  for (char c : s) {
    if (c == '\n' || c == '\r' || c == '\0') return true;
  }
  return false;
}

// "hex...:" followed by the bytes, wrapped as the registry editor wraps them.
std::string HexData(const std::string& prefix, const std::vector<uint8_t>& bytes, size_t column) {
  // column is the length of the name part already on the line. After "@=" the prefix "hex:" brings
  // it to 6 and each byte with its comma adds 3, so the first line breaks after 24 bytes, at 78;
  // later lines start at 2 and hold 25. The break follows a comma and never the last byte, so the
  // list cannot end in a continuation.
  std::string out = prefix;
  column += prefix.size();
  for (size_t i = 0; i < bytes.size(); ++i) {
    out += Format("%02x", bytes[i]);
    column += 2;
    if (i + 1 < bytes.size()) {
      out += ',';
      ++column;
      if (column > 76) {
        out += "\\\n  ";
        column = 2;
      }
    }
  }
  return out;
}

// The added 00 is the terminator that ValueLine takes off again, so a text that itself ends in a
// NUL keeps it.
std::vector<uint8_t> TextBytes(const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

// Each form chosen here is one that ValueLine reads back to the same type and data.
std::string ValueText(const TRegValue& v) {
  std::string out = v.Name.empty() ? "@" : QuoteString(v.Name);
  out += '=';
  switch (v.Type) {
    case REG_SZ:
      if (!NeedsHexForm(v.Text)) return out + QuoteString(v.Text);
      return out + HexData("hex(1):", TextBytes(v.Text), out.size());
    case REG_EXPAND_SZ:
      return out + HexData("hex(2):", TextBytes(v.Text), out.size());
    case REG_DWORD:
      return out + Format("dword:%08x", v.Dword);
    case REG_BINARY:
      return out + HexData("hex:", v.Bytes, out.size());
    default:
      return out + HexData(Format("hex(%x):", v.Type), v.Bytes, out.size());
  }
}

// An unset variable and an empty one look the same to the caller.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

}  // namespace

TRegValue TRegValue::String(const std::string& name, const std::string& text) {
  TRegValue v;
  v.Name = name;
  v.Type = REG_SZ;
  v.Text = text;
  return v;
}

TRegValue TRegValue::ExpandString(const std::string& name, const std::string& text) {
  TRegValue v = String(name, text);
  v.Type = REG_EXPAND_SZ;
  return v;
}

TRegValue TRegValue::Integer(const std::string& name, int32_t value) {
  TRegValue v;
  v.Name = name;
  v.Type = REG_DWORD;
  // Negative numbers keep their bit pattern: -1 is stored as ffffffff.
  v.Dword = static_cast<uint32_t>(value);
  return v;
}

std::string NormalizeKeyPath(const std::string& path) {
  std::string out, part;
  // Runs one step past the end so that the last part is added as well. Empty parts are dropped, so
  // "\A\\B\" becomes "A\B".
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\') {
      if (!part.empty()) {
        if (!out.empty()) out += '\\';
        out += part;
      }
      part.clear();
    } else {
      part += path[i];
    }
  }
  return out;
}

bool SameRegistryName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Empty text means that the root is unknown; KnownRoot and TRegistry use it as their test.
std::string RootKeyName(HKEY root) {
  for (const auto& r : kRoots) {
    if (r.root == root) return r.name;
  }
  return "";
}

// The pointer refers into the vector and is valid only until the vector changes.
const TRegValue* FindRegValue(const std::vector<TRegValue>& values, const std::string& name) {
  for (const auto& v : values) {
    if (SameRegistryName(v.Name, name)) return &v;
  }
  return nullptr;
}

void SetRegValue(std::vector<TRegValue>& values, const TRegValue& value) {
  for (auto& v : values) {
    if (SameRegistryName(v.Name, value.Name)) {
      const std::string spelling = v.Name;  // the stored spelling stays
      // The whole value is replaced, so no type or data of the former one is left behind.
      v = value;
      v.Name = spelling;
      return;
    }
  }
  values.push_back(value);
}

bool DeleteRegValue(std::vector<TRegValue>& values, const std::string& name) {
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (SameRegistryName(it->Name, name)) {
      values.erase(it);
      // Names are unique within a key, as the parser and SetRegValue keep them, so one removal is
      // enough. The loop must not go on with the erased iterator.
      return true;
    }
  }
  return false;
}

TRegistryStore TRegistryStore::Parse(const std::string& text, const std::string& fileName) {
  TRegistryStore store;
  store.keys_ = Parser(text, fileName).Run();
  return store;
}

TRegistryStore TRegistryStore::Load(const std::string& path) {
  std::string text;
  try {
    // When there is nothing to read the store starts empty, while a read error raises, so that an
    // unreadable store is not mistaken for an empty one and then overwritten.
    if (!ReadWholeFile(path, text)) return TRegistryStore();
  } catch (const EInOutError& e) {
    throw ERegistryException("Cannot read the registry store: " + e.Message());
  }
  return Parse(text, path);
}

std::string TRegistryStore::Text() const {
  std::string out = "REGEDIT4\n\n";
  for (const auto& key : keys_) {
    // The header is written even for a key without values; otherwise a newly created key would be
    // gone at the next load.
    out += "[" + RootKeyName(key.Root);
    if (!key.Path.empty()) out += "\\" + key.Path;
    out += "]\n";
    for (const auto& v : key.Values) out += ValueText(v) + "\n";
    out += "\n";
  }
  return out;
}

void TRegistryStore::Save(const std::string& path) const {
  // EInOutError is left to the caller; TRegistry turns it into a false result or its own
  // exception.
  WriteWholeFileAtomic(path, Text(), true, 0600);  // it holds the direct-access password
}

bool TRegistryStore::KeyExists(HKEY root, const std::string& path) const {
  if (!KnownRoot(root)) return false;
  const std::string wanted = NormalizeKeyPath(path);
  // A known root exists even in an empty store.
  if (wanted.empty()) return true;
  for (const auto& k : keys_) {
    if (k.Root != root || k.Path.size() < wanted.size()) continue;
    if (!SameRegistryName(k.Path.substr(0, wanted.size()), wanted)) continue;
    // The match must end at a whole part: "A\B" is found through "A\B\C" but not through "A\BC".
    if (k.Path.size() == wanted.size() || k.Path[wanted.size()] == '\\') return true;
  }
  return false;
}

// Finds only keys listed themselves, so it can give null for a parent that KeyExists reports as
// present.
const TRegKey* TRegistryStore::FindKey(HKEY root, const std::string& path) const {
  const std::string wanted = NormalizeKeyPath(path);
  for (const auto& k : keys_) {
    if (k.Root == root && SameRegistryName(k.Path, wanted)) return &k;
  }
  return nullptr;
}

TRegKey* TRegistryStore::FindKey(HKEY root, const std::string& path) {
  // Removing const is allowed because this overload is called on an object that is not const.
  return const_cast<TRegKey*>(static_cast<const TRegistryStore*>(this)->FindKey(root, path));
}

// Returns the existing key or appends one; its parents need no entries. The reference holds only
// until another key is added.
TRegKey& TRegistryStore::CreateKey(HKEY root, const std::string& path) {
  if (TRegKey* k = FindKey(root, path)) return *k;
  keys_.push_back(TRegKey{root, NormalizeKeyPath(path), {}});
  return keys_.back();
}

std::string RegistryStorePath() {
  const std::string explicitPath = Env("VELTO_REGISTRY");
  if (!explicitPath.empty()) return explicitPath;
  std::string config = Env("XDG_CONFIG_HOME");
  // The XDG rules allow only absolute paths here, so a relative one is ignored like a missing one.
  if (config.empty() || config[0] != '/') {
    std::string home = Env("HOME");
    if (home.empty()) {
      // Without HOME the user database gives the folder, and "/" is the last resort, so home is
      // not left unset.
      const passwd* pw = ::getpwuid(::getuid());
      home = (pw && pw->pw_dir) ? pw->pw_dir : "/";
    }
    // Both "/home/x" and "/home/x/" give "/home/x/.config".
    config = home + (home.back() == '/' ? "" : "/") + ".config";
  }
  return config + "/velto2000/registry.reg";
}
