#include "platform/os/paths.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArrayView>
#include <QString>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/text/exceptions.h"

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string HomeFolder() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// lstat does not follow symbolic links, so a dangling link still counts as an entry here; IsFolder
// and FileExists use stat and judge the link's target.
bool EntryExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool ValidUtf8(const std::string& s) {
  return QByteArrayView(s.data(), static_cast<qsizetype>(s.size())).isValidUtf8();
}

// The spelling of name inside folder ("" = the current folder): the exact one when it
// exists, else the first entry (in byte order) equal to it without regard to case,
// else name itself. A name that is no UTF-8 has no case: it matches itself only
// (decoded, its bytes would all read as one replacement character).
std::string MatchComponent(const std::string& folder, const std::string& name) {
  if (name == "." || name == "..") return name;
  if (EntryExists(Join(folder, name))) return name;
  if (!ValidUtf8(name)) return name;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return name;
  const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  std::vector<std::string> matches;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string candidate = entry->d_name;
    if (candidate == "." || candidate == ".." || !ValidUtf8(candidate)) continue;
    if (QString::fromUtf8(candidate.data(), static_cast<qsizetype>(candidate.size()))
            .compare(wanted, Qt::CaseInsensitive) == 0) {
      matches.push_back(candidate);
    }
  }
  ::closedir(dir);
  if (matches.empty()) return name;
  std::sort(matches.begin(), matches.end());
  return matches.front();
}

bool HasDriveLetter(const std::string& path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// The drive folder that a Windows path lies on, or "" for native and relative paths.
std::string DriveFolderOf(const std::string& path) {
  if (HasDriveLetter(path)) {
    return Join(
        DrivesFolder(),
        std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])))));
  }
  if (!path.empty() && path[0] == '\\') return Join(DrivesFolder(), "c");
  return "";
}

bool IsFolder(const std::string& native) {
  struct stat st {};
  return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string DrivesFolder() {
  const std::string drives = Env("VELTO_DRIVES");
  if (!drives.empty()) return drives;
  std::string data = Env("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, not joined to the current folder.
  if (data.empty() || data[0] != '/') data = Join(HomeFolder(), ".local/share");
  return Join(data, "velto2000/drives");
}

std::string NativePath(const std::string& path) {
  if (path.empty()) return path;
  std::string result;
  size_t start = 0;
  if (path[0] == '/') {
    result = "/";
    start = 1;
  } else if (HasDriveLetter(path)) {
    result = DriveFolderOf(path);
    start = 2;
  } else if (path[0] == '\\') {
    result = DriveFolderOf(path);
    start = 1;
  }
  // On a drive, "." and ".." are resolved in the text, as Windows does: ".." at the
  // drive's root stays there, so a drive path never leaves its drive folder.
  const bool on_drive = start > 0 && path[0] != '/';
  std::vector<std::string> components;
  std::string current;
  for (size_t i = start; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      if (on_drive && current == "..") {
        if (!components.empty()) components.pop_back();
      } else if (!current.empty() && !(on_drive && current == ".")) {
        components.push_back(current);
      }
      current.clear();
    } else {
      current += path[i];
    }
  }
  bool missing = false;  // once a folder is missing, nothing below it exists
  for (const std::string& component : components) {
    const std::string name = missing ? component : MatchComponent(result, component);
    result = Join(result, name);
    if (!missing && !EntryExists(result)) missing = true;
  }
  return result.empty() ? "." : result;
}

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  struct stat st {};
  return ::stat(NativePath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  if (path.empty()) return false;
  return IsFolder(NativePath(path));
}

bool CreateDir(const std::string& path) {
  if (path.empty()) return false;
  const std::string drive = DriveFolderOf(path);
  // mkdir makes a single level, so the drive folder has to exist before it runs. An error here is
  // not reported by itself: mkdir then fails and the result is false.
  if (!drive.empty() && !IsFolder(drive)) {
    std::error_code ec;
    std::filesystem::create_directories(drive, ec);
  }
  // With "Q-Tor" on the disk, "C:\q-tor" resolves to that folder, and mkdir fails instead of
  // making a second spelling.
  return ::mkdir(NativePath(path).c_str(), 0777) == 0;
}

bool ForceDirectories(const std::string& path) {
  if (path.empty()) throw EInOutError("Cannot create directory");
  const std::string native = NativePath(path);
  std::error_code ec;
  std::filesystem::create_directories(native, ec);
  // create_directories returns false when there was nothing to create, so the answer comes from
  // looking at the disk afterwards.
  return IsFolder(native);
}
