#pragma once
// The phone book component: named telephone numbers kept in a profile (INI) file.
//
// File layout:
//   [Index]              one key per entry, in the order the entries were added:
//   Office=#             <name>=#  (only a key whose value is "#" is an entry)
//
//   [Defaults]
//   _Entries=1           the number of entries in use (rewritten on every addition
//                        and removal, never recounted); an optional Number= here is
//                        what an entry without a Number of its own reads as
//
//   [Office]             one section per entry, named by the entry
//   Number=12345         an empty number is stored by leaving the key out; a stored
//                        "#" reads as empty
//
// Names are unique without regard to case, for every letter; names and numbers read at
// most 21 characters (longer ones are cut); the editor accepts at most 20 of each and at
// most 999 entries (counted by _Entries). Every change is written to the file at once, in
// one atomic rewrite; a file that cannot be written raises EInOutError and keeps what
// it had. The profile rules of the file are those of TIniFile (profile.h).
#include <memory>
#include <string>
#include <vector>

#include "platform/text/exceptions.h"

class TIniFile;

struct TPhonebookEntry {
  std::string Name;
  std::string Number;
  bool operator==(const TPhonebookEntry&) const = default;
};

// Why the phone book refuses an addition, change or removal.
enum class TPhonebookRefusal {
  None,
  EmptyName,      // no name (blanks only)
  EmptyNumber,    // no number (blanks only, or "#", which reads as empty)
  NameTooLong,    // more than MaxEditLength characters
  NumberTooLong,  // more than MaxEditLength characters
  InvalidName,    // holds '=', '[', ']' or a control character, or starts with ';' or '#'
  ReservedName,   // "Index" or "Defaults": the file's own sections
  InvalidNumber,  // no digit, or a character that is not dialled (IsDialableNumber)
  DuplicateName,  // another entry has that name (without regard to case)
  Full,           // MaxEntries entries in use
  NoSuchEntry,    // the entry to change or remove does not exist
};

// A refused addition, change or removal; Message() is a sentence to show the operator.
class EPhonebookRefused : public Exception {
 public:
  EPhonebookRefused(TPhonebookRefusal reason, const std::string& message)
      : Exception(message), reason_(reason) {}
  TPhonebookRefusal Reason() const { return reason_; }

 private:
  TPhonebookRefusal reason_;
};

// A number that may be given to the modem: at least one digit, and only digits, the
// dial characters * # + , W P T ! @ (W, P and T in either case), blanks, '-' and
// parentheses. Anything else could end the dial command and carry a command of its
// own; without a digit nothing is dialled at all.
bool IsDialableNumber(const std::string& number);
// The sentence that says what a telephone number may hold.
std::string DialableNumberRule();
// The sentence that says how long a number the editor and the picker take.
std::string NumberLengthRule();
// Raises Exception naming the number when it is not dialable (nothing is sent).
void CheckDialableNumber(const std::string& number);

class TApdPhonebook {
 public:
  static constexpr int MaxEntries = 999;
  static constexpr int MaxEditLength = 20;  // what the editor accepts, name and number
  static constexpr int MaxReadLength = 21;  // what a read gives at most

  TApdPhonebook();
  ~TApdPhonebook();
  TApdPhonebook(const TApdPhonebook&) = delete;
  TApdPhonebook& operator=(const TApdPhonebook&) = delete;

  // The file, as a Windows text ("C:\Q-Tor\VeltoPhoneBook.INI") or a native path,
  // mapped with NativePath when opened. An empty name is ignored; a new name closes
  // the phone book.
  const std::string& FileName() const { return file_name_; }
  void SetFileName(const std::string& fileName);

  // Reads the file; creates it with an empty "Index" section and _Entries 0 when it
  // does not exist. Raises EInOutError when it cannot be read or created (a missing
  // or read-only folder), EIniFileError (profile.h) when it is damaged (the file is
  // left as it is), Exception when no file name is set. Opening an open phone book
  // does nothing. Every operation below opens the phone book first when it is closed.
  void Open();
  void Close();
  bool IsOpen() const { return ini_ != nullptr; }

  // The entries, in the order of the "Index" section.
  std::vector<TPhonebookEntry> Entries();
  // The _Entries count in use.
  int Count();

  // The refusal of an addition; TPhonebookRefusal::None when it would be accepted. Blanks around
  // names and numbers are dropped first. RefusalText gives the sentence for a refusal.
  TPhonebookRefusal CheckAdd(const std::string& name, const std::string& number);
  std::string RefusalText(TPhonebookRefusal reason, const std::string& name) const;

  // Adds an entry: its "Index" key (appended), its section and _Entries + 1.
  // Raises EPhonebookRefused (nothing written) or EInOutError (file unchanged).
  void Add(const std::string& name, const std::string& number);
  // Changes an entry. The same name (as spelled) rewrites the entry's number; another
  // name removes the old entry and adds the new one at the end.
  void Change(const std::string& oldName, const std::string& newName, const std::string& number);
  // Removes an entry: its "Index" key, its whole section, and _Entries - 1.
  void Remove(const std::string& name);

 private:
  struct Stored {
    std::string Key;  // the "Index" key as stored (may be longer than a read gives)
    TPhonebookEntry Entry;
  };
  std::vector<Stored> Read();
  const Stored* FindStored(const std::vector<Stored>& stored, const std::string& name) const;
  TPhonebookRefusal Check(const std::vector<Stored>& stored, const std::string& name,
                          const std::string& number, const Stored* changing);
  [[noreturn]] void Refuse(TPhonebookRefusal reason, const std::string& name) const;
  void AddEntry(const std::string& name, const std::string& number, int count);
  void RemoveEntry(const std::string& key);

  std::string file_name_;
  std::unique_ptr<TIniFile> ini_;
};
