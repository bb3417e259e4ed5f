// The host file system on POSIX: directories, file kinds and times, and the safe replacement of
// a file (a new file beside it, flushed, then renamed over it).
#include "platform/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <ios>
#include <memory>

#include "platform/output_wait.h"
#include "platform/write_all.h"

namespace vexa::platform {

namespace {

// path + "/" + name, without doubling a "/" already there.
std::string joined(const std::string& path, const std::string& name) {
  if (path.empty()) return name;
  return path.back() == '/' ? path + name : path + "/" + name;
}

FileTime localFileTime(std::time_t t) {
  std::tm parts{};
  FileTime time;
  if (localtime_r(&t, &parts) == nullptr) return time;
  time.year = parts.tm_year + 1900;
  time.month = parts.tm_mon + 1;
  time.day = parts.tm_mday;
  time.hour = parts.tm_hour;
  time.minute = parts.tm_min;
  return time;
}

// The file a save really replaces: what a symbolic link points to, else path itself.
std::string saveTarget(const std::string& path) {
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : path;  // a dangling link is replaced itself
}

// The directory part of a path, with its "/" ("" for a bare name), and the name after it.
std::string directoryPart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}
std::string namePart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The start of the name of every temporary of a save of target: ".NAME.tmp-", then the
// process number and a count. The name is cut so that the whole stays within the host's limit
// on one name.
std::string temporaryPrefix(const std::string& target) {
  return "." + namePart(target).substr(0, 200) + ".tmp-";
}

// Removes the temporaries of saves of target whose process no longer runs: a save killed
// between naming its new file and renaming it leaves one behind.
void removeStaleTemporaries(const std::string& target) {
  const std::string dir = directoryPart(target);
  const std::string prefix = temporaryPrefix(target);
  DIR* listing = ::opendir(dir.empty() ? "." : dir.c_str());
  if (listing == nullptr) return;
  std::vector<std::string> stale;
  while (const dirent* found = ::readdir(listing)) {
    const std::string name = found->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    char* end = nullptr;
    const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
    if (pid <= 0 || *end != '-' || pid == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) stale.push_back(dir + name);
  }
  ::closedir(listing);
  for (const std::string& name : stale) ::unlink(name.c_str());
}

// Creates a new, hidden file beside target (same directory, so that the rename stays on one
// file system); returns its descriptor and name, or -1.
int createBeside(const std::string& target, std::string& tempName) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempName = directoryPart(target) + temporaryPrefix(target) + std::to_string(::getpid()) + "-" +
               std::to_string(++counter);
    const int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Gives the unnamed file fd (O_TMPFILE) a name beside target, as createBeside names one.
bool nameUnnamed(int fd, const std::string& target, std::string& tempName) {
  static unsigned counter = 0;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempName = directoryPart(target) + temporaryPrefix(target) + std::to_string(::getpid()) + "-u" +
               std::to_string(++counter);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tempName.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return true;
    if (errno == EEXIST) continue;
    // Without /proc the descriptor itself can be linked, by a process allowed to.
    if (::linkat(fd, "", AT_FDCWD, tempName.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

// Writes contents to fd, flushes it to the disk and closes it; true when all of that worked.
bool writeAndClose(int fd, std::string_view contents, const struct stat* old) {
  // A replaced file keeps its permissions; a new one gets the usual ones (0666 less umask).
  if (old != nullptr) ::fchmod(fd, old->st_mode & 07777);
  bool ok = writeAll(fd, contents);
  ok = ::fsync(fd) == 0 && ok;
  return ::close(fd) == 0 && ok;
}

// The new file's contents, complete and flushed, under a temporary name beside target. The
// file stays unnamed while it is written where the file system allows it (O_TMPFILE), so that
// a save killed meanwhile leaves nothing; otherwise it is written under its temporary name.
bool writeBeside(const std::string& target, std::string_view contents, const struct stat* old,
                 std::string& tempName) {
  const std::string dir = directoryPart(target);
  const int unnamed =
      ::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (unnamed >= 0) {
    if (old != nullptr) ::fchmod(unnamed, old->st_mode & 07777);
    if (!writeAll(unnamed, contents) || ::fsync(unnamed) != 0) {
      const int error = errno;
      ::close(unnamed);
      errno = error;
      return false;
    }
    const bool named = nameUnnamed(unnamed, target, tempName);
    if (::close(unnamed) == 0 && named) return true;
    if (named) ::unlink(tempName.c_str());
    // No way to name it here: written again under a name from the start.
  }
  const int fd = createBeside(target, tempName);
  if (fd < 0) return false;
  if (writeAndClose(fd, contents, old)) return true;
  ::unlink(tempName.c_str());
  return false;
}

// Flushes the directory that holds path, so that the rename itself survives a crash.
void syncDirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the file itself is already safely on the disk
  ::close(fd);
}

}  // namespace

std::string currentDirectory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(std::char_traits<char>::length(buffer.c_str()));
      return buffer;
    }
    if (errno != ERANGE || buffer.size() > 65536) return {};
    buffer.resize(buffer.size() * 2);
  }
}

bool isDirectory(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRegularFile(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool listDirectory(const std::string& path, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return false;
  while (const dirent* found = ::readdir(dir)) {
    const std::string name = found->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    if (::stat(joined(path, name).c_str(), &info) != 0) continue;  // dangling link, no access
    DirectoryEntry entry;
    entry.name = name;
    if (S_ISDIR(info.st_mode)) {
      entry.directory = true;
    } else if (S_ISREG(info.st_mode)) {
      entry.size = static_cast<std::uint64_t>(info.st_size);
      entry.time = localFileTime(info.st_mtime);
    } else {
      continue;  // pipes, sockets and devices are no files to read or save
    }
    entries.push_back(std::move(entry));
  }
  ::closedir(dir);
  return true;
}

FileKind fileKind(const std::string& path) {
  struct stat info {};
  if (path.empty()) return FileKind::Missing;
  if (::stat(path.c_str(), &info) != 0)
    return errno == ENOENT || errno == ENOTDIR ? FileKind::Missing : FileKind::Unreachable;
  if (S_ISREG(info.st_mode)) return FileKind::Regular;
  if (S_ISDIR(info.st_mode)) return FileKind::Directory;
  if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) return FileKind::Stream;
  return FileKind::Other;
}

std::string replaceRefusal(const std::string& path) {
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0) {
    if (path.empty() || errno == ENOENT || errno == ENOTDIR) return {};
    return errno == ELOOP ? "is a loop of symbolic links" : "cannot be reached";
  }
  if (S_ISDIR(info.st_mode)) return "is a directory";
  if (S_ISCHR(info.st_mode)) return "is a device, not a file";
  if (S_ISBLK(info.st_mode)) return "is a disk device, not a file";
  if (S_ISFIFO(info.st_mode)) return "is a FIFO, not a file";
  if (!S_ISREG(info.st_mode)) return "is a socket, not a file";
  // A file that may not be written stays as it is, as it would when written in place; root,
  // whom access() lets write anything, still keeps off a file whose mode lets nobody write it.
  if (::access(path.c_str(), W_OK) != 0)
    return errno == EROFS ? "is on a read-only file system" : "is read-only";
  if ((info.st_mode & 0222) == 0) return "is read-only";
  return {};
}

bool replaceFile(const std::string& path, std::string_view contents) {
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  if (!replaceRefusal(path).empty()) {
    errno = fileKind(path) == FileKind::Directory ? EISDIR : EPERM;
    return false;
  }
  const std::string target = saveTarget(path);
  removeStaleTemporaries(target);
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  std::string tempName;
  if (!writeBeside(target, contents, replacing ? &old : nullptr, tempName)) return false;
  if (::rename(tempName.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(tempName.c_str());
    errno = error;
    return false;
  }
  syncDirectoryOf(target);
  return true;
}

bool writeOutputFile(const std::string& path, std::string_view contents) {
  if (fileKind(path) != FileKind::Stream) return replaceFile(path, contents);
  const int fd = openStreamOutput(path);
  if (fd < 0) return false;
  const bool ok = writeWaiting(fd, contents);
  const int error = errno;
  const bool closed = closeStreamOutput(fd);
  if (!ok) errno = error;
  return ok && closed;
}

namespace {

// path opened for reading without waiting for the writer of a FIFO: the descriptor, or -1 with
// errno set (EISDIR for a directory).
int openWithoutWaiting(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

// The next bytes of fd into block: how many, 0 at the end, -1 with errno set when the read
// failed. A writer of a FIFO that has not written yet is waited for.
ssize_t readBlock(int fd, char* block, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, block, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, -1);
  }
}

constexpr std::size_t kReadBlock = 64 * 1024;

}  // namespace

bool readWholeFile(const std::string& path, std::size_t limit, std::string& text) {
  text.clear();
  const int fd = openWithoutWaiting(path);
  if (fd < 0) return false;
  char block[kReadBlock];
  int error = 0;
  for (;;) {
    const ssize_t n = readBlock(fd, block, sizeof block);
    if (n < 0) error = errno;
    if (n <= 0) break;
    text.append(block, static_cast<std::size_t>(n));
    if (text.size() > limit) {
      error = EFBIG;
      break;
    }
  }
  ::close(fd);
  errno = error;
  return error == 0;
}

StreamInput::StreamInput(const std::string& path) : fd_(openWithoutWaiting(path)) {
  if (fd_ >= 0) block_.resize(kReadBlock);
}

StreamInput::~StreamInput() {
  if (fd_ >= 0) ::close(fd_);
}

StreamInput::int_type StreamInput::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (fd_ < 0) return traits_type::eof();
  const ssize_t n = readBlock(fd_, block_.data(), block_.size());
  if (n < 0) {
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    errno = error;
    throw std::ios_base::failure("read failed");
  }
  if (n == 0) return traits_type::eof();
  setg(block_.data(), block_.data(), block_.data() + n);
  return traits_type::to_int_type(*gptr());
}

int openStreamOutput(const std::string& path) { return openStreamWaiting(path, O_APPEND); }

bool closeStreamOutput(int fd) { return ::close(fd) == 0 || errno == EINTR; }

}  // namespace vexa::platform
