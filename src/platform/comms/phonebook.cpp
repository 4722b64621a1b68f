/*
 * Keeps a list of named telephone numbers in a profile file and guards each change to it. Read and
 * Count open the file on demand, so callers need not call Open first. Read pairs the raw index key
 * with the trimmed and cut entry shown to callers; Add, Change and Remove look names up in that
 * snapshot but write by the raw key. Add and Change pass through Check before anything is written,
 * and a refusal leaves as an exception. Accepted edits run inside a single Update, so the index,
 * the section and the count change together.
 */
#include "platform/comms/phonebook.h"

#include <algorithm>

#include "platform/os/profile.h"
#include "platform/text/format.h"

namespace {

constexpr const char* kIndex = "Index";
constexpr const char* kDefaults = "Defaults";
constexpr const char* kEntries = "_Entries";
constexpr const char* kNumber = "Number";

// Drops blanks and tabs at both ends only: in "  Bob " b stops at 2 and e at 5, which leaves
// "Bob". A text of blanks alone moves b up to e and gives an empty string.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Names compare as the profile file compares its sections and keys: without regard to
// case, for every letter, so that no entry's key or section shadows another's.
bool SameName(const std::string& a, const std::string& b) { return SameProfileName(a, b); }

// The cast matters where char is signed: bytes of a UTF-8 letter would be negative there and count
// as below 0x20. A tab inside a name is a control character too, although Trim drops one at the
// ends.
bool HasControl(const std::string& s) {
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

}  // namespace

// Both tests are needed: "WT" has only permitted characters but no digit, and "12;3" has digits
// but a character outside the set. An empty number fails the first test.
bool IsDialableNumber(const std::string& number) {
  return number.find_first_of("0123456789") != std::string::npos &&
         number.find_first_not_of("0123456789*#+,WPTwpt!@ -()") == std::string::npos;
}

std::string DialableNumberRule() {
  return "A telephone number must hold a digit, and may hold only digits, blanks and the "
         "characters * # + , W P T ! @ - ( ).";
}

std::string NumberLengthRule() {
  return Format("A telephone number may have at most %d characters.", TApdPhonebook::MaxEditLength);
}

void CheckDialableNumber(const std::string& number) {
  if (!IsDialableNumber(number))
    throw Exception("The number \"" + number + "\" is not dialled. " + DialableNumberRule());
}

TApdPhonebook::TApdPhonebook() = default;

// Defined here, where TIniFile is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
TApdPhonebook::~TApdPhonebook() = default;

void TApdPhonebook::SetFileName(const std::string& fileName) {
  // Setting the same name again leaves an open phone book open.
  if (fileName.empty() || fileName == file_name_) return;
  // Without this, Open would find ini_ still set and go on using the former file under the new
  // name.
  Close();
  file_name_ = fileName;
}

void TApdPhonebook::Open() {
  if (ini_) return;
  if (file_name_.empty()) throw Exception("The phone book has no file name");
  auto ini = std::make_unique<TIniFile>(file_name_);
  if (!ini->FileFound()) {
    ini->Update([&] {
      ini->AddSection(kIndex);
      ini->WriteInteger(kDefaults, kEntries, 0);
    });
  }
  // Handed over only after loading and creating have succeeded, so an exception above leaves the
  // phone book closed and the next Open tries again.
  ini_ = std::move(ini);
}

void TApdPhonebook::Close() { ini_.reset(); }

// Keeps the whole key beside the cut name, because a cut name could not address the section of a
// longer key. The read limit is one above the edit limit, so a 30-character number arrives with 21
// characters and callers can still tell that it exceeds 20.
std::vector<TApdPhonebook::Stored> TApdPhonebook::Read() {
  Open();
  std::vector<Stored> stored;
  for (const std::string& key : ini_->ReadSection(kIndex)) {
    if (ini_->ReadString(kIndex, key, "") != "#") continue;
    // A hand-edited index line naming the book's own sections is no entry: changing or
    // removing it would rewrite or erase that section.
    if (SameName(key, kIndex) || SameName(key, kDefaults)) continue;
    // Asks for the key's existence, not for an empty value: an entry with a blank Number= stays
    // empty, and only one without the key takes the default.
    std::string number = ini_->ValueExists(key, kNumber) ? ini_->ReadString(key, kNumber, "")
                                                         : ini_->ReadString(kDefaults, kNumber, "");
    if (number == "#") number.clear();
    // A name cut at its 21st character loses the blanks the cut left at its end, so
    // that it names this entry as the editor and the removal compare names: trimmed.
    stored.push_back({key, {Trim(Utf8Left(key, MaxReadLength)), Utf8Left(number, MaxReadLength)}});
  }
  return stored;
}

std::vector<TPhonebookEntry> TApdPhonebook::Entries() {
  std::vector<TPhonebookEntry> entries;
  for (const Stored& s : Read()) entries.push_back(s.Entry);
  return entries;
}

int TApdPhonebook::Count() {
  Open();
  return ini_->ReadInteger(kDefaults, kEntries, 0);
}

// The result points into the caller's vector and is valid only as long as that vector lives
// unchanged. The first match in index order wins.
const TApdPhonebook::Stored* TApdPhonebook::FindStored(const std::vector<Stored>& stored,
                                                       const std::string& name) const {
  const std::string wanted = Trim(name);
  for (const Stored& s : stored) {
    if (SameName(s.Entry.Name, wanted)) return &s;
  }
  return nullptr;
}

// The order of the tests decides which reason the operator sees, and n[0] relies on the empty name
// having been turned away first. For a change, changing must point into stored itself: it is told
// apart by address, so a copy would be reported as its own duplicate.
TPhonebookRefusal TApdPhonebook::Check(const std::vector<Stored>& stored, const std::string& name,
                                       const std::string& number, const Stored* changing) {
  const std::string n = Trim(name), num = Trim(number);
  if (n.empty()) return TPhonebookRefusal::EmptyName;
  if (Utf8Length(n) > MaxEditLength) return TPhonebookRefusal::NameTooLong;
  if (HasControl(n) || n.find_first_of("=[]") != std::string::npos || n[0] == ';' || n[0] == '#') {
    return TPhonebookRefusal::InvalidName;
  }
  if (SameName(n, kIndex) || SameName(n, kDefaults)) return TPhonebookRefusal::ReservedName;
  if (num.empty() || num == "#") return TPhonebookRefusal::EmptyNumber;
  if (Utf8Length(num) > MaxEditLength) return TPhonebookRefusal::NumberTooLong;
  if (!IsDialableNumber(num)) return TPhonebookRefusal::InvalidNumber;
  for (const Stored& s : stored) {
    if (&s != changing && SameName(s.Entry.Name, n)) return TPhonebookRefusal::DuplicateName;
  }
  // Only an addition needs room, so entries of a full book can still be changed. With 998 in use
  // one more is accepted, with 999 none.
  if (!changing && Count() >= MaxEntries) return TPhonebookRefusal::Full;
  return TPhonebookRefusal::None;
}

TPhonebookRefusal TApdPhonebook::CheckAdd(const std::string& name, const std::string& number) {
  const std::vector<Stored> stored = Read();
  return Check(stored, name, number, nullptr);
}

std::string TApdPhonebook::RefusalText(TPhonebookRefusal reason, const std::string& name) const {
  const std::string n = Trim(name);
  switch (reason) {
    case TPhonebookRefusal::None:
      return "";
    case TPhonebookRefusal::EmptyName:
      return "Please enter a name for the entry.";
    case TPhonebookRefusal::EmptyNumber:
      return "Please enter a telephone number for the entry.";
    case TPhonebookRefusal::NameTooLong:
      return Format("A name may have at most %d characters.", MaxEditLength);
    case TPhonebookRefusal::NumberTooLong:
      return NumberLengthRule();
    case TPhonebookRefusal::InvalidName:
      return "A name may not hold '=', '[', ']' or control characters, nor start with ';' or '#'.";
    case TPhonebookRefusal::ReservedName:
      return "'" + n + "' cannot be used as a name: the phone book file uses it itself.";
    case TPhonebookRefusal::InvalidNumber:
      return DialableNumberRule();
    case TPhonebookRefusal::DuplicateName:
      return "There is already an entry named '" + n + "'.";
    case TPhonebookRefusal::Full:
      return Format("The phone book is full: it holds at most %d entries.", MaxEntries);
    case TPhonebookRefusal::NoSuchEntry:
      return "There is no entry named '" + n + "'.";
  }
  return "";
}

// Never returns, which lets Change and Remove use the looked-up pointer after a null test that
// calls this.
void TApdPhonebook::Refuse(TPhonebookRefusal reason, const std::string& name) const {
  throw EPhonebookRefused(reason, RefusalText(reason, name));
}

// Inside an Update: the name's "Index" key at the end, its section (a stale section
// of that name is dropped first) and the new count.
void TApdPhonebook::AddEntry(const std::string& name, const std::string& number, int count) {
  ini_->DeleteKey(kIndex, name);  // a key of that name that is no entry
  ini_->WriteString(kIndex, name, "#");
  ini_->EraseSection(name);
  if (number.empty()) {
    ini_->AddSection(name);
  } else {
    ini_->WriteString(name, kNumber, number);
  }
  ini_->WriteInteger(kDefaults, kEntries, count + 1);
}

void TApdPhonebook::RemoveEntry(const std::string& key) {
  const int count = ini_->ReadInteger(kDefaults, kEntries, 0);
  ini_->DeleteKey(kIndex, key);
  ini_->EraseSection(key);
  // Held at zero, since a hand-edited count may be lower than the number of entries.
  ini_->WriteInteger(kDefaults, kEntries, std::max(0, count - 1));
}

void TApdPhonebook::Add(const std::string& name, const std::string& number) {
  const std::vector<Stored> stored = Read();
  const TPhonebookRefusal reason = Check(stored, name, number, nullptr);
  if (reason != TPhonebookRefusal::None) Refuse(reason, name);
  const int count = Count();
  ini_->Update([&] { AddEntry(Trim(name), Trim(number), count); });
}

void TApdPhonebook::Change(const std::string& oldName, const std::string& newName,
                           const std::string& number) {
  const std::vector<Stored> stored = Read();
  const Stored* old = FindStored(stored, oldName);
  if (!old) Refuse(TPhonebookRefusal::NoSuchEntry, oldName);
  const TPhonebookRefusal reason = Check(stored, newName, number, old);
  if (reason != TPhonebookRefusal::None) Refuse(reason, newName);
  const std::string name = Trim(newName), num = Trim(number);
  // Compared exactly, unlike in the duplicate test: "Office" to "office" is no duplicate of
  // itself, yet it takes the path below and moves to the end of the index.
  if (name == old->Entry.Name) {
    // The section is rewritten where it stands: its number and nothing else.
    ini_->Update([&] {
      // Number is spared here and overwritten below.
      for (const std::string& key : ini_->ReadSection(old->Key)) {
        if (!SameName(key, kNumber)) ini_->DeleteKey(old->Key, key);
      }
      ini_->WriteString(old->Key, kNumber, num);
    });
    return;
  }
  const std::string oldKey = old->Key;
  ini_->Update([&] {
    // The removal must come first: where the names differ only in case, removing afterwards would
    // delete the key and section just added. The count is read again after it, so 5 goes to 4 and
    // back to 5.
    RemoveEntry(oldKey);
    AddEntry(name, num, ini_->ReadInteger(kDefaults, kEntries, 0));
  });
}

void TApdPhonebook::Remove(const std::string& name) {
  const std::vector<Stored> stored = Read();
  const Stored* s = FindStored(stored, name);
  if (!s) Refuse(TPhonebookRefusal::NoSuchEntry, name);
  const std::string key = s->Key;
  ini_->Update([&] { RemoveEntry(key); });
}
