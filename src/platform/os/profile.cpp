#include "platform/os/profile.h"

#include <QChar>
#include <algorithm>
#include <cstring>

// SimpleIni's Debian header keeps its template bodies behind SI_IMPLEMENTATION (they
// are also in libsimpleini); only the char interface is used, which needs no
// conversion library.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include "platform/os/file_io.h"
#include "platform/os/paths.h"
#include "platform/text/format.h"

namespace {

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Length of the UTF-8 sequence at s (of avail bytes), or 0 when it is not valid
// UTF-8; its character goes into *code when asked for.
size_t Utf8Sequence(const char* s, size_t avail, uint32_t* code = nullptr) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(0);
  if (c < 0x80) {
    if (code) *code = c;
    return 1;
  }
  size_t n = 0;
  uint32_t cp = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (n > avail) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(k) & 0x3F);
  }
  if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
      (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
    return 0;
  }
  if (code) *code = cp;
  return n;
}

size_t Utf8Sequence(const std::string& s, size_t i) {
  return Utf8Sequence(s.data() + i, s.size() - i);
}

// The next character of a name, case-folded, and 0 at its end. A byte that is no
// UTF-8 stands for itself, apart from every character.
uint32_t NextFolded(const char*& p) {
  if (*p == 0) return 0;
  uint32_t code = 0;
  const size_t n = Utf8Sequence(p, strnlen(p, 4), &code);
  if (n == 0) return 0x110000u + static_cast<unsigned char>(*p++);
  p += n;
  return QChar::toCaseFolded(static_cast<char32_t>(code));
}

int CompareFolded(const char* a, const char* b) {
  for (;;) {
    const uint32_t ca = NextFolded(a), cb = NextFolded(b);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

// Sections and keys are found without regard to case, for every letter ("MÜLLER"
// is "Müller"), as the phone book compares its names.
struct FoldedLess {
  bool operator()(const char* a, const char* b) const { return CompareFolded(a, b) < 0; }
};
using Ini = CSimpleIniTempl<char, FoldedLess, SI_ConvertA<char>>;

bool ValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const size_t n = Utf8Sequence(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Windows-1252 bytes 0x80 to 0x9F; the five that it leaves undefined map to the
// control characters of the same number, as the Windows conversion maps them.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Cp1252ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b);
  }
  return out;
}

// The Windows-1252 bytes of UTF-8 text; false when a character has none.
bool Utf8ToCp1252(const std::string& text, std::string& out, std::string& missing) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    const size_t n = std::max<size_t>(Utf8Sequence(text, i), 1);
    uint32_t cp = static_cast<unsigned char>(text[i]);
    if (n > 1) {
      cp &= 0x7F >> n;
      for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
    }
    int byte = cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF) ? static_cast<int>(cp) : -1;
    for (int k = 0; k < 32 && byte < 0; ++k) {
      if (kCp1252High[k] == cp) byte = 0x80 + k;
    }
    if (byte < 0) {
      missing = text.substr(i, n);
      return false;
    }
    out += static_cast<char>(byte);
    i += n;
  }
  return true;
}

constexpr const char* kBom = "\xEF\xBB\xBF";
// A line that the profile rules pass over stands in the parsed text as this comment
// and its number, and is put back as it was when the text is written.
constexpr const char* kPassedMark = ";\x01";

bool StartsWith(const std::string& s, const char* prefix) {
  return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// A line that is no blank line, comment, [section] or key=value line.
bool PassedOver(const std::string& raw) {
  const std::string t = Trim(raw);
  if (t.empty()) return false;
  if (t[0] == ';' || t[0] == '#') return StartsWith(t, kPassedMark);
  if (t[0] == '[') {
    const size_t close = t.find(']');
    return close == std::string::npos || Trim(t.substr(1, close - 1)).empty();
  }
  const size_t eq = t.find('=');
  return eq == std::string::npos || Trim(t.substr(0, eq)).empty();
}

}  // namespace

// The file's text as the profile rules read it: decoded to UTF-8, its passed-over
// lines marked. Raises EIniFileError for a NUL byte: binary data is no profile.
TIniFile::Parsed TIniFile::Parse(const std::string& bytes, const std::string& file) {
  Parsed p;
  p.bom = StartsWith(bytes, kBom);
  std::string text = bytes.substr(p.bom ? 3 : 0);
  const size_t nul = text.find('\0');
  if (nul != std::string::npos) {
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + nul, '\n'));
    throw EIniFileError(
        Format("The profile file '%s' is damaged at line %d: it holds a NUL byte "
               "(binary data)",
               file.c_str(), line));
  }
  const size_t first_break = text.find('\n');
  p.crlf = first_break != std::string::npos && first_break > 0 && text[first_break - 1] == '\r';
  if (!ValidUtf8(text)) {
    p.cp1252 = true;
    text = Cp1252ToUtf8(text);
  }
  size_t entry_end = 0;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = pos;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    size_t next = end;
    if (next < text.size()) {  // one line break: "\r\n", "\n" or "\r"
      next += (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') ? 2 : 1;
    }
    const std::string raw = text.substr(pos, end - pos);
    const std::string t = Trim(raw);
    const bool passed = PassedOver(raw);
    if (passed) {
      p.text += kPassedMark + std::to_string(p.passed.size());
      p.passed.push_back(raw);
    } else {
      p.text += raw;
    }
    p.text += text.substr(end, next - end);
    if (!passed && !t.empty() && t[0] != ';' && t[0] != '#') entry_end = p.text.size();
    pos = next;
  }
  // The parser keeps a comment with the entry that follows it: what follows the last
  // entry is kept aside and written after the rest.
  if (p.text.find_first_not_of(" \t\r\n", entry_end) != std::string::npos) {
    p.tail = p.text.substr(entry_end);
    p.text.resize(entry_end);
  }
  // Only a mark at the very start is one: a second one is a key's text.
  if (StartsWith(p.text, kBom)) p.text.insert(0, "\n");
  return p;
}

namespace {

bool HasLineBreak(const std::string& s) {
  return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

void CheckSection(const std::string& section) {
  const std::string s = Trim(section);
  if (s.empty() || HasLineBreak(s) || s.find(']') != std::string::npos) {
    throw Exception("'" + section + "' cannot be a section name of a profile file");
  }
}

void CheckKey(const std::string& key) {
  const std::string k = Trim(key);
  if (k.empty() || HasLineBreak(k) || k.find('=') != std::string::npos || k[0] == '[' ||
      k[0] == ';' || k[0] == '#') {
    throw Exception("'" + key + "' cannot be a key of a profile file");
  }
}

}  // namespace

struct TIniFile::Data {
  Ini ini{false, true, false};  // not UTF-8-converting, multiple keys, no multi-line
  Data() { ini.SetSpaces(false); }

  // The spelling under which key is stored in section, or key itself.
  std::string KeySpelling(const std::string& section, const std::string& key) const {
    if (const auto* keys = ini.GetSection(section.c_str())) {
      const auto it = keys->find(Ini::Entry(key.c_str()));
      if (it != keys->end()) return it->first.pItem;
    }
    return key;
  }
};

bool SameProfileName(const std::string& a, const std::string& b) {
  return CompareFolded(a.c_str(), b.c_str()) == 0;
}

int Utf8Length(const std::string& text) {
  int count = 0;
  for (size_t i = 0; i < text.size(); ++count) {
    const size_t n = Utf8Sequence(text, i);
    i += n == 0 ? 1 : n;
  }
  return count;
}

std::string Utf8Left(const std::string& text, int characters) {
  size_t i = 0;
  for (int count = 0; i < text.size() && count < characters; ++count) {
    const size_t n = Utf8Sequence(text, i);
    i += n == 0 ? 1 : n;
  }
  return text.substr(0, i);
}

TIniFile::TIniFile(const std::string& fileName)
    : file_name_(fileName), native_name_(NativePath(fileName)) {
  Load();
}

TIniFile::~TIniFile() = default;

void TIniFile::Load() {
  std::string bytes;
  const bool found = ReadWholeFile(native_name_, bytes);
  Parsed parsed = Parse(bytes, native_name_);
  auto data = std::make_unique<Data>();
  if (data->ini.LoadData(parsed.text) < 0) {
    throw EIniFileError("The profile file '" + native_name_ + "' cannot be parsed");
  }
  data_ = std::move(data);
  found_ = found;
  committed_ = std::move(parsed.text);
  passed_ = std::move(parsed.passed);
  tail_ = std::move(parsed.tail);
  bom_ = parsed.bom;
  cp1252_ = parsed.cp1252;
  crlf_ = parsed.crlf;
  pending_ = false;
}

bool TIniFile::SectionExists(const std::string& section) const {
  return data_->ini.GetSection(Trim(section).c_str()) != nullptr;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
  return data_->ini.GetValue(Trim(section).c_str(), Trim(key).c_str(), nullptr) != nullptr;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  const char* value = data_->ini.GetValue(Trim(section).c_str(), Trim(key).c_str(), nullptr);
  if (!value) return defaultValue;
  std::string s = Trim(value);
  if (s.size() >= 2 && (s[0] == '"' || s[0] == '\'') && s.back() == s[0])
    s = s.substr(1, s.size() - 2);
  return s;
}

int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key,
                              int32_t defaultValue) const {
  if (!ValueExists(section, key)) return defaultValue;
  const std::string s = ReadString(section, key, "");
  size_t i = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) i = 1;
  uint32_t value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    value = value * 10u + static_cast<uint32_t>(s[i] - '0');
  }
  return static_cast<int32_t>(negative ? 0u - value : value);
}

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const {
  Ini::TNamesDepend keys;
  data_->ini.GetAllKeys(Trim(section).c_str(), keys);
  keys.sort(Ini::Entry::LoadOrder());
  std::vector<std::string> names;
  for (const auto& k : keys) names.emplace_back(k.pItem);
  return names;
}

std::vector<std::string> TIniFile::ReadSections() const {
  Ini::TNamesDepend sections;
  data_->ini.GetAllSections(sections);
  sections.sort(Ini::Entry::LoadOrder());
  std::vector<std::string> names;
  for (const auto& s : sections) {
    if (*s.pItem) names.emplace_back(s.pItem);
  }
  return names;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  CheckSection(section);
  CheckKey(key);
  if (HasLineBreak(value)) throw Exception("A value of a profile file cannot hold a line break");
  const std::string s = Trim(section);
  const std::string k = data_->KeySpelling(s, Trim(key));
  if (data_->ini.SetValue(s.c_str(), k.c_str(), value.c_str(), nullptr, true) < 0) {
    throw EInOutError("Out of memory for the profile file '" + native_name_ + "'");
  }
  Changed();
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::AddSection(const std::string& section) {
  CheckSection(section);
  if (SectionExists(section)) return;
  data_->ini.SetValue(Trim(section).c_str(), nullptr, nullptr);
  Changed();
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
  if (data_->ini.Delete(Trim(section).c_str(), Trim(key).c_str())) Changed();
}

void TIniFile::EraseSection(const std::string& section) {
  if (data_->ini.Delete(Trim(section).c_str(), nullptr)) Changed();
}

void TIniFile::Update(const std::function<void()>& changes) {
  ++update_depth_;
  try {
    changes();
  } catch (...) {
    if (--update_depth_ == 0) {
      // Back to the file's text (it held the state before Update).
      auto data = std::make_unique<Data>();
      data->ini.LoadData(committed_);
      data_ = std::move(data);
      pending_ = false;
    }
    throw;
  }
  if (--update_depth_ == 0 && pending_) {
    pending_ = false;
    Commit();
  }
}

void TIniFile::Changed() {
  if (update_depth_ > 0) {
    pending_ = true;
    return;
  }
  Commit();
}

void TIniFile::Commit() {
  const std::string text = StoreText();
  std::string bytes;
  try {
    bytes = FileBytes(Unmark(text));
    WriteWholeFileAtomic(native_name_, bytes, false);
  } catch (...) {
    auto data = std::make_unique<Data>();
    data->ini.LoadData(committed_);
    data_ = std::move(data);
    throw;
  }
  committed_ = text;
  found_ = true;
  cp1252_ = cp1252_ && !ValidUtf8(bytes);  // the file reads as it was written
}

std::string TIniFile::Text() const { return Unmark(StoreText()); }

std::string TIniFile::Unmark(const std::string& text) const {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(pos, end - pos);
    if (StartsWith(line, kPassedMark)) {
      const size_t n = std::strtoul(line.c_str() + 2, nullptr, 10);
      out += n < passed_.size() ? passed_[n] : std::string();
      if (line.back() == '\n') out += '\n';
    } else {
      out += line;
    }
    pos = end;
  }
  return out;
}

// In the encoding the file was read in, with its byte-order mark when it had one and
// its line breaks ("\r\n" when its first one was).
std::string TIniFile::FileBytes(const std::string& text) const {
  std::string lines;
  if (crlf_) {
    lines.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) lines += '\r';
      lines += text[i];
    }
  }
  const std::string& plain = crlf_ ? lines : text;
  std::string encoded, missing;
  if (cp1252_ && !Utf8ToCp1252(plain, encoded, missing)) {
    throw EInOutError("Cannot write the file '" + native_name_ + "': \"" + missing +
                      "\" has no place in its Windows-1252 text");
  }
  // Windows-1252 bytes that are UTF-8 as well (the rewrite dropped the only ones that
  // were not) would read back as other characters: such text is written as UTF-8.
  const bool as_cp1252 = cp1252_ && !(ValidUtf8(encoded) && encoded != plain);
  const std::string& body = as_cp1252 ? encoded : plain;
  if (bom_) return kBom + body;
  // Text whose bytes start as the mark does (the lines before it were blank) would
  // read back as a mark: it stays on the second line.
  if (StartsWith(body, kBom)) return (crlf_ ? "\r\n" : "\n") + body;
  return body;
}

std::string TIniFile::StoreText() const {
  std::string saved;
  data_->ini.Save(saved, false);
  // SimpleIni leaves two blank lines between sections; keep one.
  std::string text;
  int newlines = 0;
  for (char c : saved) {
    newlines = c == '\n' ? newlines + 1 : 0;
    if (newlines <= 2) text += c;
  }
  if (!tail_.empty()) {
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += tail_;
  }
  return text;
}
