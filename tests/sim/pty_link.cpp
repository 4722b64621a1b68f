#include "sim/pty_link.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace sim {
namespace {

// The target of the symbolic link at path, or nothing when path is not one.
std::optional<std::string> LinkTarget(const std::string& path) {
  char target[4096];
  const ssize_t length = readlink(path.c_str(), target, sizeof target);
  if (length < 0 || static_cast<size_t>(length) >= sizeof target) return std::nullopt;
  return std::string(target, static_cast<size_t>(length));
}

// A pseudo-terminal's name as the system hands it out, whether or not that
// terminal is still open: only such a link is ours to replace.
bool IsPtyName(const std::string& target) {
  const std::string prefix = "/dev/pts/";
  if (target.rfind(prefix, 0) != 0 || target.size() == prefix.size()) return false;
  for (size_t i = prefix.size(); i < target.size(); ++i) {
    if (target[i] < '0' || target[i] > '9') return false;
  }
  return true;
}

std::string Describe(const struct stat& info, const std::string& path) {
  if (S_ISLNK(info.st_mode)) return "a link to " + LinkTarget(path).value_or("?");
  if (S_ISREG(info.st_mode)) return "a regular file";
  if (S_ISDIR(info.st_mode)) return "a folder";
  return "a special file";
}

}  // namespace

bool MakePtyLink(const std::string& link, const std::string& pty, std::string* error) {
  struct stat info {};
  if (lstat(link.c_str(), &info) == 0) {
    const std::optional<std::string> target =
        S_ISLNK(info.st_mode) ? LinkTarget(link) : std::nullopt;
    if (!target || !IsPtyName(*target)) {
      *error = link + " is " + Describe(info, link) +
               ", not a link to a pseudo-terminal: left as it is (remove it or choose "
               "another --link path)";
      return false;
    }
    if (unlink(link.c_str()) != 0 && errno != ENOENT) {
      *error = "cannot replace the link " + link + ": " + std::strerror(errno);
      return false;
    }
  } else if (errno != ENOENT) {
    *error = "cannot look at " + link + ": " + std::strerror(errno);
    return false;
  }
  // Fails with EEXIST when something appeared there meanwhile: that is kept too.
  if (symlink(pty.c_str(), link.c_str()) != 0) {
    *error = "cannot make the link " + link + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void RemovePtyLink(const std::string& link, const std::string& pty) {
  if (LinkTarget(link) == pty) unlink(link.c_str());
}

}  // namespace sim
