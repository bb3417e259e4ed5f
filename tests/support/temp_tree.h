// A fresh directory for a test, made the current directory while the test runs and removed
// with everything in it afterwards; the directory current before comes back.
#pragma once

#include <cstdint>
#include <string>

namespace vexa::testing {

class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The tree's absolute path.
  const std::string& path() const { return path_; }

  // Creates the file at relative path with contents, and the directories on the way.
  void file(const std::string& relative, const std::string& contents = "") const;
  // Creates a directory (and its parents).
  void directory(const std::string& relative) const;
  // Sets a file's modification time to the given local time.
  void touch(const std::string& relative, int year, int month, int day, int hour, int minute) const;
  // The whole contents of a file, or "<missing>".
  std::string read(const std::string& relative) const;

 private:
  std::string path_;
  std::string previous_;
};

// The whole contents of any file, or "<missing>" when it cannot be read.
std::string fileText(const std::string& path);

}  // namespace vexa::testing
