// Temporary directory trees for tests that touch the file system.
#include "tests/support/temp_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vexa::testing {

namespace fs = std::filesystem;

// Gives a test a directory of its own as working directory, then returns to the previous one and
// removes the tree. The methods resolve names against the stored path, so they still reach the
// tree when a test changes directory. The working directory belongs to the whole process, so
// nested trees must end in reverse order.
TempTree::TempTree() {
  std::string pattern = (fs::temp_directory_path() / "vexa-test-XXXXXX").string();
  // mkdtemp writes the unique name over the X's in place, so pattern holds the real path
  // afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  previous_ = fs::current_path().string();
  fs::current_path(path_);
}

TempTree::~TempTree() {
  std::error_code ec;
  // Leaves the tree before deleting it. The error codes keep file system failures from throwing
  // out of the destructor.
  fs::current_path(previous_, ec);
  // Directories a test made read-only must be writable again to be removed.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec))
    if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, ec);
  fs::remove_all(path_, ec);
}

void TempTree::file(const std::string& relative, const std::string& contents) const {
  const fs::path target = fs::path(path_) / relative;
  fs::create_directories(target.parent_path());
  std::ofstream(target, std::ios::binary) << contents;
}

void TempTree::directory(const std::string& relative) const {
  fs::create_directories(fs::path(path_) / relative);
}

void TempTree::touch(const std::string& relative, int year, int month, int day, int hour,
                     int minute) const {
  std::tm parts{};
  // std::tm counts years from 1900 and months from 0: March 2024 is 124 and 2.
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  // Lets mktime work out whether daylight saving applies to that local time.
  parts.tm_isdst = -1;
  const std::time_t t = std::mktime(&parts);
  // Access and modification time get the same value.
  const struct timespec times[2] = {{t, 0}, {t, 0}};
  ::utimensat(AT_FDCWD, (fs::path(path_) / relative).c_str(), times, 0);
}

std::string TempTree::read(const std::string& relative) const {
  return fileText((fs::path(path_) / relative).string());
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The marker tells a file that cannot be opened from an empty one, which gives "".
  if (!in) return "<missing>";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace vexa::testing
