// The host file system as the program needs it: the current directory, what kind of thing a
// path names, the entries of a directory with their sizes and times, and replacing a file so
// that a failure never leaves it damaged. Paths are the host's: "/" separators, bytes as given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::platform {

// A file's modification time in local time.
struct FileTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
};

// One entry of a directory. Symbolic links count as what they point to.
struct DirectoryEntry {
  std::string name;        // as the host gives it, without any path
  bool directory = false;  // otherwise a regular file
  std::uint64_t size = 0;  // bytes (files only)
  FileTime time;           // last modification (files only)
};

// The absolute path of the current directory, or empty when the host cannot tell (it was
// removed, or its path is out of reach).
std::string currentDirectory();

// True when path names a directory (following symbolic links).
bool isDirectory(const std::string& path);

// True when path names a regular file (following symbolic links): something that can be read
// to its end without waiting, unlike a pipe or a device.
bool isRegularFile(const std::string& path);

// The entries of directory path that are directories or regular files, "." and ".." left out,
// in the host's order. False (entries empty) when the directory cannot be read.
bool listDirectory(const std::string& path, std::vector<DirectoryEntry>& entries);

// Replaces the file at path by contents, or creates it: the bytes go to a new file beside it,
// which is flushed to the disk and renamed over path only when every write succeeded. A path
// that is a symbolic link replaces the file it points to. Returns false when anything failed;
// the file at path is then as it was and the new file is gone.
bool replaceFile(const std::string& path, std::string_view contents);

}  // namespace vexa::platform
