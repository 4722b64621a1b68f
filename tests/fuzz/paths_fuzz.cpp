// Windows paths mapped to native ones, on arbitrary path texts, over a drive folder
// of this process that holds names in several spellings. A path on a drive maps
// below its drive folder, with no "." or ".." left, one component for each the
// text keeps, each the same name without regard to case; mapping a mapped path
// again changes nothing; the existence tests agree with the file system.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_reach.h"
#include "fuzz_scratch.h"
#include "fuzz_utf8.h"
#include "platform/os/paths.h"

namespace {

std::string Drives() {
  static const std::string drives = ScratchPath("velto-paths-fuzz");
  return drives;
}

std::vector<std::string> Split(const std::string& text, bool windows) {
  std::vector<std::string> parts;
  std::string current;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '/' || (windows && text[i] == '\\')) {
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current += text[i];
    }
  }
  return parts;
}

// The components a drive path keeps once "." and ".." are resolved.
std::vector<std::string> Resolved(const std::string& text) {
  std::vector<std::string> kept;
  for (const std::string& part : Split(text, true)) {
    if (part == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (part != ".") {
      kept.push_back(part);
    }
  }
  return kept;
}

bool Ascii(const std::string& s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The same name without regard to ASCII case; names beyond ASCII are left to the
// platform's own folding, and a name that is no UTF-8 has no case at all.
bool SameName(const std::string& a, const std::string& b) {
  if (!ValidUtf8(a) || !ValidUtf8(b)) return a == b;
  if (!Ascii(a) || !Ascii(b)) return true;
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

void Touch(const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path).put('x');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::filesystem::remove_all(Drives());
  setenv("VELTO_DRIVES", Drives().c_str(), 1);
  Touch(Drives() + "/c/Q-Tor/Before1.WAV");
  Touch(Drives() + "/c/Q-Tor/veltophonebook.ini");
  Touch(Drives() + "/c/q-tor/AfterALL.wav");  // a second spelling of the folder
  Touch(Drives() + "/c/\xc3\x84rger/Sub/x.bin");
  Touch(Drives() + "/c/Q-Tor/M\xe4ller.wav");  // a Windows-1252 name, no UTF-8
  std::filesystem::create_directories(Drives() + "/d/Data");
  std::atexit([] { std::filesystem::remove_all(Drives()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find('\0') != std::string::npos) return 0;  // not a path text
  const std::string native = NativePath(text);
  if (text.empty()) {
    Check(native.empty());
    return 0;
  }
  Check(!native.empty());
  Check(NativePath(native) == native);

  // 0 missing, 1 a file, 2 a folder. Outside the drive folder the file system is live
  // (other processes, /proc): the tests are held to it only while it stands still.
  const auto kind = [&native] {
    struct stat st {};
    return ::stat(native.c_str(), &st) != 0 ? 0 : S_ISDIR(st.st_mode) ? 2 : 1;
  };
  const int found = kind();
  const bool file = FileExists(text), folder = DirectoryExists(text);
  if (kind() == found) {
    Check(file == (found == 1));
    Check(folder == (found == 2));
  }
  const bool exists = found != 0;

  const bool letter =
      size >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
  if (letter || text[0] == '\\') {
    const char drive =
        letter ? static_cast<char>(std::tolower(static_cast<unsigned char>(text[0]))) : 'c';
    const std::string root = Drives() + "/" + drive;
    Check(native.compare(0, root.size(), root) == 0);
    const std::vector<std::string> wanted = Resolved(text.substr(letter ? 2 : 1));
    const std::vector<std::string> got = Split(native.substr(root.size()), false);
    Check(got.size() == wanted.size());
    for (size_t i = 0; i < got.size(); ++i) {
      Check(got[i] != "." && got[i] != "..");
      Check(SameName(got[i], wanted[i]));
    }
    Reached(exists ? "drive-path-found" : "drive-path-missing");
    if (exists && got.size() >= 2) Reached("found-below-a-folder");
    if (text.find("..") != std::string::npos) Reached("dot-dot");
  } else if (text[0] == '/') {
    Reached("native-path");
  } else {
    Reached("relative-path");
  }
  return 0;
}
