// The host file system as the program needs it: the current directory, what kind of thing a
// path names, the entries of a directory with their sizes and times, and replacing a file so
// that a failure never leaves it damaged. Paths are the host's: "/" separators, bytes as given.
#pragma once

#include <cstdint>
#include <streambuf>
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

// What a path names, following symbolic links.
enum class FileKind {
  Missing,  // nothing (a dangling symbolic link included)
  Regular,  // a regular file
  Directory,
  Stream,       // a character device or a FIFO: written in place, never replaced
  Other,        // a block device or a socket
  Unreachable,  // a loop of symbolic links, a directory on the way that cannot be searched...
};
FileKind fileKind(const std::string& path);

// Why a file may not be replaced by a save, in words that follow its name ("is a device or a
// FIFO, not a file"), or empty when it may: it does not exist, or it is a regular file with a
// write permission in its mode that this process has (root too keeps off a file whose mode
// lets nobody write it).
std::string replaceRefusal(const std::string& path);

// The entries of directory path that are directories or regular files, "." and ".." left out,
// in the host's order. False (entries empty) when the directory cannot be read.
bool listDirectory(const std::string& path, std::vector<DirectoryEntry>& entries);

// Replaces the file at path by contents, or creates it: the bytes go to a new file beside it
// (unnamed until it is complete, where the file system allows), which is flushed to the disk
// and renamed over path only when every write succeeded. A path that is a symbolic link
// replaces the file it points to. What replaceRefusal refuses is left alone (errno EPERM, or
// EISDIR for a directory). Returns false when anything failed; the file at path is then as it
// was and the new file is gone. Temporaries that killed saves of the same file left behind
// (their process no longer runs) are removed on the way.
bool replaceFile(const std::string& path, std::string_view contents);

// Writes an output whole: to a character device or a FIFO in place (a printer, a reader at the
// other end), waiting as output_wait.h describes while it does not take the bytes; anything
// else through replaceFile. False with errno set when it failed (ECANCELED: the wait was given
// up).
bool writeOutputFile(const std::string& path, std::string_view contents);

// Reads all of path into text: a file, or a pipe, a FIFO or a device read to its end. A FIFO
// is opened without waiting for a writer: one that nobody has open for writing reads as empty,
// and one with a writer is read as long as the writer keeps it open. False with errno set:
// EISDIR for a directory, EFBIG when there is more than limit bytes.
bool readWholeFile(const std::string& path, std::size_t limit, std::string& text);

// The bytes of path as a stream that a reader takes a block at a time, opened and read as
// readWholeFile opens and reads it, for input of any length. isOpen() is false (errno set,
// EISDIR for a directory) when it cannot be opened; a read that fails afterwards throws
// std::ios_base::failure with errno set, which an istream reading it takes as its badbit.
class StreamInput : public std::streambuf {
 public:
  explicit StreamInput(const std::string& path);
  ~StreamInput() override;
  StreamInput(const StreamInput&) = delete;
  StreamInput& operator=(const StreamInput&) = delete;
  bool isOpen() const { return fd_ >= 0; }

 protected:
  int_type underflow() override;

 private:
  int fd_;
  std::vector<char> block_;
};

// The device or FIFO of writeOutputFile, kept open for a stream of writes (writeWaiting of
// output_wait.h): the descriptor, or -1 with errno set (ECANCELED: the wait was given up).
int openStreamOutput(const std::string& path);
// Closes it; false when the close reported an error.
bool closeStreamOutput(int fd);

}  // namespace vexa::platform
