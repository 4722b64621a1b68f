#pragma once
// A Windows profile (INI) file, read and written with the profile rules:
// - section and key names compare without regard to case, for every letter (by
//   Unicode case folding: "MÜLLER" is "Müller"), as SameProfileName compares;
// - blanks around section names, keys and values are dropped when read, and a value
//   enclosed in a pair of double or single quotes reads without them;
// - the first match wins: a key given twice reads as its first value (a section
//   given twice is read as one, its keys in file order);
// - a new key is appended at the end of its section, a new section at the end of the
//   file; the file's order of sections and keys, and its comments (';' or '#'), are
//   kept when it is rewritten (blank lines become one between sections, duplicated
//   keys stand together and a written key replaces all of its copies);
// - every change rewrites the whole file atomically (temporary file + rename), so the
//   file holds the old or the new text, never a mixture; Update() groups changes
//   into one rewrite.
// The file is UTF-8 text, or Windows-1252 when it is not valid UTF-8; it is written
// back in the encoding it was read in, with its byte-order mark when it began with one
// and with "\r\n" line breaks when its first line break was one. A line that is neither blank, a
// comment, a [section] nor a key=value line is passed over, as the Windows profile functions do,
// and kept when the file is rewritten. A file that cannot be read, or holds a NUL byte, raises an
// exception naming the file (and the line); it is never replaced. A write that fails, also one of a
// character that the file's encoding lacks, raises EInOutError and leaves file and object as they
// were.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/exceptions.h"

// A profile file that cannot be parsed.
class EIniFileError : public Exception {
 public:
  using Exception::Exception;
};

class TIniFile {
 public:
  // Loads the file (a Windows text or a native path, mapped by NativePath). A missing
  // file is an empty profile; it is created by the first write. Raises EInOutError
  // when the file cannot be read and EIniFileError when it is damaged.
  explicit TIniFile(const std::string& fileName);
  ~TIniFile();
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  const std::string& FileName() const { return file_name_; }
  // The file exists: it did when loaded, or a write created it since.
  bool FileFound() const { return found_; }

  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  // As GetPrivateProfileInt: the default when the key is missing, else the value's
  // leading decimal number (an optional '-' and digits; 0 when there are none).
  int32_t ReadInteger(const std::string& section, const std::string& key,
                      int32_t defaultValue) const;
  // The keys of a section, in file order, each once (its first spelling).
  std::vector<std::string> ReadSection(const std::string& section) const;
  std::vector<std::string> ReadSections() const;

  // Changes; each rewrites the file unless inside Update(). Section names may not hold
  // ']' and keys may not hold '=' or start with '[', ';' or '#'; no name or value may
  // hold a line break or a NUL: such a text raises Exception and changes nothing.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int32_t value);
  // An empty section, when the section is missing.
  void AddSection(const std::string& section);
  void DeleteKey(const std::string& section, const std::string& key);
  void EraseSection(const std::string& section);
  // Runs changes and writes the file once at the end. When the changes or the write
  // raise, the profile and the file stay as they were before Update and the exception
  // goes on. Nested calls write once, at the end of the outermost.
  void Update(const std::function<void()>& changes);

  // The text (UTF-8) that the file holds after the last write (or would hold, for a
  // profile not yet written).
  std::string Text() const;

 private:
  struct Data;
  struct Parsed {
    std::string text;                 // UTF-8, passed-over lines marked
    std::vector<std::string> passed;  // the passed-over lines, by mark number
    std::string tail;                 // comments and passed-over lines after the last entry
    bool bom = false;
    bool cp1252 = false;
    bool crlf = false;
  };
  static Parsed Parse(const std::string& bytes, const std::string& file);
  std::string StoreText() const;  // what the parser holds, marks and all
  std::string Unmark(const std::string& text) const;
  std::string FileBytes(const std::string& text) const;
  void Load();
  void Changed();
  void Commit();

  std::string file_name_;
  std::string native_name_;
  bool found_ = false;
  int update_depth_ = 0;
  bool pending_ = false;
  std::string committed_;  // the parsed text of the file as last read or written
  std::vector<std::string> passed_;
  std::string tail_;
  bool bom_ = false;
  bool cp1252_ = false;
  bool crlf_ = false;
  std::unique_ptr<Data> data_;
};

// Two section or key names are one, without regard to case for every letter.
bool SameProfileName(const std::string& a, const std::string& b);

// Counting and cutting UTF-8 text by characters (invalid bytes count one each).
int Utf8Length(const std::string& text);
std::string Utf8Left(const std::string& text, int characters);
