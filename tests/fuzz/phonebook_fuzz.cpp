// The phone book on an arbitrary file: one that cannot be read is reported and left
// as it is; one that can is read (every section's values read as text and as
// numbers), then changed once (an addition, a change or a removal with names and
// numbers from the input). A refused change leaves the file as it was; an accepted
// one reads back, from the file, as the entries before it with that one change, and
// its number can be dialled.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_scratch.h"
#include "fuzz_utf8.h"
#include "platform/comms/phonebook.h"
#include "platform/os/profile.h"
#include "platform/text/exceptions.h"

namespace {

const std::string& BookPath() {
  static const std::string path = RemovedAtExit(ScratchPath("velto-phonebook-fuzz") + ".ini");
  return path;
}

std::string FileBytes() {
  std::ifstream in(BookPath(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Names are one without regard to case, for every letter, as the file finds them.
bool SameName(const std::string& a, const std::string& b) { return SameProfileName(a, b); }

// Every value of every section, read as the phone book and the dialler read them.
void ReadEveryValue() {
  const TIniFile ini(BookPath());
  for (const std::string& section : ini.ReadSections()) {
    Check(ini.SectionExists(section));
    const std::vector<std::string> keys = ini.ReadSection(section);
    for (size_t i = 0; i < keys.size(); ++i) {
      Check(ini.ValueExists(section, keys[i]));
      for (size_t j = 0; j < i; ++j) Check(!SameName(keys[i], keys[j]));
      const std::string text = ini.ReadString(section, keys[i], "a");
      Check(ini.ReadString(section, keys[i], "b") == text);  // found, so no default
      (void)ini.ReadInteger(section, keys[i], -7);
      Check(Utf8Length(Utf8Left(text, 21)) <= 21);
    }
  }
}

TPhonebookEntry First(const std::vector<TPhonebookEntry>& entries, const std::string& name) {
  return *std::find_if(entries.begin(), entries.end(),
                       [&](const TPhonebookEntry& e) { return SameName(e.Name, name); });
}

// The entries without the first of that name (the one a change or removal finds).
std::vector<TPhonebookEntry> Without(std::vector<TPhonebookEntry> entries,
                                     const std::string& name) {
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [&](const TPhonebookEntry& e) { return SameName(e.Name, name); });
  if (found != entries.end()) entries.erase(found);
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const int operation = in.ConsumeIntegralInRange(0, 3);
  const std::string name = in.ConsumeRandomLengthString(24);
  const std::string other = in.ConsumeRandomLengthString(24);
  const std::string number = in.ConsumeRandomLengthString(24);
  const std::string file = in.ConsumeRemainingBytesAsString();
  {
    std::ofstream out(BookPath(), std::ios::binary | std::ios::trunc);
    out << file;
  }

  TApdPhonebook book;
  book.SetFileName(BookPath());
  std::vector<TPhonebookEntry> before;
  int count = 0;
  try {
    before = book.Entries();
    count = book.Count();
  } catch (const Exception&) {
    Check(FileBytes() == file);  // reported, never rewritten
    return 0;
  }
  ReadEveryValue();
  if (!ValidUtf8(name) || !ValidUtf8(other) || !ValidUtf8(number)) return 0;

  const std::string opened = FileBytes();  // a new file is created on opening
  std::vector<TPhonebookEntry> expected;
  bool number_taken = false;  // an addition or a change went through
  try {
    if (operation == 0) {
      book.Add(name, number);
      number_taken = true;
      expected = before;
      expected.push_back({Trim(name), Trim(number)});
      ++count;
    } else if (operation == 1 && !before.empty()) {
      // A change of an existing entry (chosen by the name's length), possibly renamed.
      const TPhonebookEntry old = First(before, before[name.size() % before.size()].Name);
      const std::string renamed = other.empty() ? old.Name : other;
      book.Change(old.Name, renamed, number);
      number_taken = true;
      if (Trim(renamed) == old.Name) {
        expected = before;
        for (auto& e : expected) {
          if (SameName(e.Name, old.Name)) {
            e.Number = Trim(number);
            break;
          }
        }
      } else {
        expected = Without(before, old.Name);
        expected.push_back({Trim(renamed), Trim(number)});
      }
    } else if (operation == 2 && !before.empty()) {
      const TPhonebookEntry& old = before[name.size() % before.size()];
      const std::string removed = old.Name;
      book.Remove(removed);
      expected = Without(before, removed);
      count = std::max(0, count - 1);
    } else {
      book.Remove(name);
      expected = Without(before, Trim(name));
      count = std::max(0, count - 1);
    }
  } catch (const EPhonebookRefused&) {
    Check(FileBytes() == opened);
    return 0;
  } catch (const EInOutError&) {
    Check(FileBytes() == opened);
    return 0;
  }

  // Every number the book accepted can be dialled: a digit, dialling characters only,
  // no more than the editor's field holds.
  if (number_taken) {
    const std::string accepted = Trim(number);
    Check(accepted.find_first_of("0123456789") != std::string::npos);
    Check(accepted.find_first_not_of("0123456789*#+,WPTwpt!@ -()") == std::string::npos);
    Check(accepted.size() <= 20);
    Check(IsDialableNumber(accepted));
  }

  TApdPhonebook again;
  again.SetFileName(BookPath());
  const std::vector<TPhonebookEntry> after = again.Entries();
  Check(after == expected);
  if (operation != 1) Check(again.Count() == count);
  ReadEveryValue();
  return 0;
}
