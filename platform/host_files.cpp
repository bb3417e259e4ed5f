// The host file system on POSIX: directories, file kinds and times, and the safe replacement of
// a file (a new file beside it, flushed, then renamed over it).
#include "platform/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <memory>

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

// Creates a new, hidden file beside target (same directory, so that the rename stays on one
// file system); returns its descriptor and name, or -1.
int createBeside(const std::string& target, std::string& tempName) {
  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  // Cut the base so that the temporary name stays within the host's limit on one name.
  const std::string base =
      (slash == std::string::npos ? target : target.substr(slash + 1)).substr(0, 200);
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempName =
        dir + "." + base + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    const int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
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

bool replaceFile(const std::string& path, std::string_view contents) {
  if (path.empty()) return false;
  const std::string target = saveTarget(path);
  // A file that may not be written stays as it is, as it would when written in place.
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) return false;
  std::string tempName;
  const int fd = createBeside(target, tempName);
  if (fd < 0) return false;
  // A replaced file keeps its permissions; a new one gets the usual ones (0666 less umask).
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
  bool ok = writeAll(fd, contents);
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(tempName.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(tempName.c_str());
    return false;
  }
  syncDirectoryOf(target);
  return true;
}

}  // namespace vexa::platform
