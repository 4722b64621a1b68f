#include "platform/os/profile.h"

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

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not valid UTF-8.
size_t Utf8Sequence(const std::string& s, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) return 1;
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
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
      (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
    return 0;
  }
  return n;
}

bool ValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const size_t n = Utf8Sequence(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Raises EIniFileError for text that the profile rules cannot read without loss.
void CheckProfileText(const std::string& text, const std::string& file) {
  size_t pos = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  int line = 0;
  const auto fail = [&](const char* what) {
    throw EIniFileError(
        Format("The profile file '%s' is damaged at line %d: %s", file.c_str(), line, what));
  };
  while (pos < text.size()) {
    size_t end = pos;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    const std::string raw = text.substr(pos, end - pos);
    ++line;
    pos = end;
    if (pos < text.size()) {  // one line break: "\r\n", "\n" or "\r"
      pos += (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
    }

    if (raw.find('\0') != std::string::npos) fail("it holds a NUL byte (binary data)");
    if (!ValidUtf8(raw)) fail("it is not UTF-8 text");
    const std::string t = Trim(raw);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t[0] == '[') {
      const size_t close = t.find(']');
      if (close == std::string::npos) fail("a [section] line without its ']'");
      if (Trim(t.substr(1, close - 1)).empty()) fail("a section without a name");
      if (!Trim(t.substr(close + 1)).empty()) fail("text after a section's ']'");
      continue;
    }
    const size_t eq = t.find('=');
    if (eq == std::string::npos) fail("neither a [section], a key=value line nor a comment");
    if (Trim(t.substr(0, eq)).empty()) fail("a value without a key name");
  }
}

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
  CSimpleIniA ini{false, true, false};  // not UTF-8-converting, multiple keys, no multi-line
  Data() { ini.SetSpaces(false); }

  // The spelling under which key is stored in section, or key itself.
  std::string KeySpelling(const std::string& section, const std::string& key) const {
    if (const auto* keys = ini.GetSection(section.c_str())) {
      const auto it = keys->find(CSimpleIniA::Entry(key.c_str()));
      if (it != keys->end()) return it->first.pItem;
    }
    return key;
  }
};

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

void TIniFile::Reload() { Load(); }

void TIniFile::Load() {
  std::string text;
  const bool found = ReadWholeFile(native_name_, text);
  CheckProfileText(text, native_name_);
  auto data = std::make_unique<Data>();
  if (data->ini.LoadData(text) < 0) {
    throw EIniFileError("The profile file '" + native_name_ + "' cannot be parsed");
  }
  data_ = std::move(data);
  found_ = found;
  committed_ = text;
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
  CSimpleIniA::TNamesDepend keys;
  data_->ini.GetAllKeys(Trim(section).c_str(), keys);
  keys.sort(CSimpleIniA::Entry::LoadOrder());
  std::vector<std::string> names;
  for (const auto& k : keys) names.emplace_back(k.pItem);
  return names;
}

std::vector<std::string> TIniFile::ReadSections() const {
  CSimpleIniA::TNamesDepend sections;
  data_->ini.GetAllSections(sections);
  sections.sort(CSimpleIniA::Entry::LoadOrder());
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
  const std::string text = Text();
  try {
    WriteWholeFileAtomic(native_name_, text, false);
  } catch (...) {
    auto data = std::make_unique<Data>();
    data->ini.LoadData(committed_);
    data_ = std::move(data);
    throw;
  }
  committed_ = text;
  found_ = true;
}

std::string TIniFile::Text() const {
  std::string saved;
  data_->ini.Save(saved, data_->ini.IsUnicode());
  // SimpleIni leaves two blank lines between sections; keep one.
  std::string text;
  int newlines = 0;
  for (char c : saved) {
    newlines = c == '\n' ? newlines + 1 : 0;
    if (newlines <= 2) text += c;
  }
  return text;
}
