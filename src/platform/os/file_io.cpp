/*
 * Reads files by descriptor and replaces whole files through a temporary one. The handle functions
 * report failure as -1, while the whole-file helpers throw EInOutError with the path and the
 * system's reason. A replacement resolves links, settles the permission bits, writes and flushes
 * the temporary file, renames it over the target and then clears leftovers; that order keeps the
 * old contents in place until the new ones are complete.
 */
#include "platform/os/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/os/paths.h"
#include "platform/text/exceptions.h"

namespace {

std::string ErrorText(int error) { return std::strerror(error); }

[[noreturn]] void ThrowWriteError(const std::string& path, int error) {
  throw EInOutError("Cannot write the file '" + path + "': " + ErrorText(error));
}

// The folder part as a path that can be opened: "a.txt" gives ".", "/a.txt" gives "/" and
// "/x/a.txt" gives "/x".
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// write may accept only part of the bytes, so the loop advances by what was taken. On false, errno
// still holds the reason for the caller.
bool WriteAll(int fd, const std::string& bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// The file a chain of symbolic links ends at, existing or not; the path itself when
// it is no link (or the chain loops).
std::string LinkTarget(const std::string& path) {
  std::filesystem::path target = path;
  std::error_code ec;
  for (int hops = 0; hops < 40 && std::filesystem::is_symlink(target, ec); ++hops) {
    const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
    if (ec) break;
    // A relative link counts from the folder that holds it: /a/link pointing to b/c leads to
    // /a/b/c.
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target.lexically_normal().string();
}

// The temporary files that mkstemp made for base in folder. Their marker keeps an
// operator's own file (".velto.reg.backup") from being taken for one of them.
std::string TempPrefix(const std::string& base) { return "." + base + ".velto-tmp-"; }

void RemoveStaleTemps(const std::string& folder, const std::string& base) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const std::string prefix = TempPrefix(base);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    // mkstemp replaces six X characters, so a leftover is exactly six characters longer than the
    // prefix.
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0) {
      ::unlinkat(::dirfd(dir), name.c_str(), 0);
    }
  }
  ::closedir(dir);
}

}  // namespace

int FileOpen(const std::string& fileName, int mode) {
  if (fileName.empty()) return -1;
  int flags = O_RDONLY;
  // fmOpenReadWrite with fmShareDenyNone is 0x42, and 0x42 & 3 leaves 2, read and write. A value
  // of 3 falls to the default and opens for reading.
  switch (mode & 3) {
    case fmOpenWrite:
      flags = O_WRONLY;
      break;
    case fmOpenReadWrite:
      flags = O_RDWR;
      break;
    default:
      break;
  }
  const std::string path = NativePath(fileName);
  // Non-blocking, so that a FIFO without a writer cannot hold the caller; only a
  // regular file is kept, and it reads as usual once the flag is cleared.
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

long long FileSize(int handle) {
  struct stat st {};
  if (handle < 0 || ::fstat(handle, &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

// read may return less than asked, so it is repeated until count or the end of the file. An error
// after some bytes returns their number; before the first byte it returns -1.
int FileRead(int handle, void* buffer, int count) {
  if (handle < 0 || count < 0 || (buffer == nullptr && count > 0)) return -1;
  char* p = static_cast<char*>(buffer);
  int total = 0;
  while (total < count) {
    const ssize_t n = ::read(handle, p + total, static_cast<size_t>(count - total));
    if (n < 0) {
      if (errno == EINTR) continue;
      return total > 0 ? total : -1;
    }
    if (n == 0) break;
    total += static_cast<int>(n);
  }
  return total;
}

void FileClose(int handle) {
  if (handle >= 0) ::close(handle);
}

bool ReadWholeFile(const std::string& nativePath, std::string& contents) {
  contents.clear();
  const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    throw EInOutError("Cannot read the file '" + nativePath + "': " + ErrorText(errno));
  }
  struct stat st {};
  // A folder can be opened for reading and would fail only at the first read, so it is caught here
  // with a clearer message.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw EInOutError("Cannot read the file '" + nativePath + "': it is a folder");
  }
  char block[65536];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, since close may overwrite errno.
      const int error = errno;
      ::close(fd);
      throw EInOutError("Cannot read the file '" + nativePath + "': " + ErrorText(error));
    }
    if (n == 0) break;
    contents.append(block, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

void WriteWholeFileAtomic(const std::string& nativePath, const std::string& contents,
                          bool createFolders, int newFileMode) {
  // Replace the target of a symbolic link, not the link.
  const std::string target = LinkTarget(nativePath);
  std::error_code ec;
  const std::string folder = FolderOf(target);
  if (createFolders) {
    std::filesystem::create_directories(folder, ec);  // a failure shows below
  }

  mode_t mode = 0;
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists) {
    if (S_ISDIR(st.st_mode)) ThrowWriteError(target, EISDIR);
    // Renaming over a read-only file would succeed; refuse as Windows does.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
      ThrowWriteError(target, errno);
    mode = st.st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // fchmod below ignores the umask, so it is taken off here: 0666 with a umask of 022 gives
    // 0644.
    mode = (newFileMode < 0 ? 0666 : static_cast<mode_t>(newFileMode) & 07777) & ~mask;
  }

  // It lies in the target's folder because rename cannot cross file systems. mkstemp fills in the
  // X characters in this string, which then names the real file.
  std::string temp = folder + "/" + TempPrefix(BaseNameOf(target)) + "XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) ThrowWriteError(target, errno);
  auto fail = [&](int error) {
    ::close(fd);
    ::unlink(temp.c_str());
    ThrowWriteError(target, error);
  };
  if (::fchmod(fd, mode) != 0) fail(errno);
  if (!WriteAll(fd, contents)) fail(errno);
  // The bytes must reach the disk before the rename, or a crash could leave the new name on
  // incomplete contents.
  if (::fsync(fd) != 0) fail(errno);
  // From here fail() no longer fits, as it would close the descriptor a second time.
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    ThrowWriteError(target, error);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    ThrowWriteError(target, error);
  }
  // Flushing the folder makes the rename itself last through a crash. Errors are ignored because
  // the file has already been replaced.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  RemoveStaleTemps(folder, BaseNameOf(target));
}
