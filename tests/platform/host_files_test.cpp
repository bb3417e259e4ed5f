// The host file system helpers: what a directory lists, and replacing files safely.
#include "platform/host_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "platform/output_wait.h"
#include "tests/support/temp_tree.h"

namespace vexa::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempTree;

// The tests run the file helpers on real files, links, FIFOs and device nodes in a temporary tree,
// which is also the current directory, so short relative names reach into it. They check two ways
// of writing: replaceFile swaps in a whole new version by way of a temporary and refuses whatever
// is not a writable file, while writeOutputFile also writes into devices and FIFOs. After failed,
// refused and killed saves the directory is searched for leftover temporaries.
TEST(HostFiles, ListsDirectoriesAndRegularFilesOnly) {
  TempTree tree;
  tree.file("data.fit", "12345");
  tree.directory("sub");
  // A link counts as what it leads to, so this one is listed as a directory. The dangling link and
  // the FIFO lead to neither a directory nor a regular file and are left out, which makes three
  // entries of five.
  fs::create_symlink("sub", tree.path() + "/link-to-sub");
  fs::create_symlink("nowhere", tree.path() + "/dangling");
  ASSERT_EQ(::mkfifo((tree.path() + "/pipe").c_str(), 0600), 0);
  tree.touch("data.fit", 2023, 11, 4, 9, 30);

  std::vector<DirectoryEntry> entries;
  ASSERT_TRUE(listDirectory(tree.path(), entries));
  // The order in which a directory is read is not defined, so the entries are sorted before they
  // are compared by index.
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "data.fit");
  EXPECT_FALSE(entries[0].directory);
  EXPECT_EQ(entries[0].size, 5u);
  EXPECT_EQ(entries[0].time.year, 2023);
  EXPECT_EQ(entries[0].time.month, 11);
  EXPECT_EQ(entries[0].time.day, 4);
  EXPECT_EQ(entries[0].time.hour, 9);
  EXPECT_EQ(entries[0].time.minute, 30);
  EXPECT_EQ(entries[1].name, "link-to-sub");
  EXPECT_TRUE(entries[1].directory);
  EXPECT_EQ(entries[2].name, "sub");

  EXPECT_FALSE(isRegularFile(tree.path() + "/pipe"));
  EXPECT_TRUE(isRegularFile("data.fit"));
  EXPECT_FALSE(isRegularFile("sub"));
  EXPECT_TRUE(isDirectory("link-to-sub"));
  // entries still holds the three names from above; a failed listing must empty it rather than
  // leave old names behind.
  EXPECT_FALSE(listDirectory(tree.path() + "/data.fit", entries));
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(currentDirectory(), tree.path());
}

TEST(HostFiles, ReplacingAFileKeepsItsPermissionsAndItsLink) {
  TempTree tree;
  tree.file("old.fit", "old");
  // Mode 0640 differs from what a new file gets under the common umask of 022, so a replacement
  // that forgot to copy the permissions would show.
  fs::permissions("old.fit",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("old.fit", tree.path() + "/link.fit");
  // The save goes through the link: the target gets the new contents, and the link itself stays a
  // link.
  ASSERT_TRUE(replaceFile("link.fit", "new contents"));
  EXPECT_EQ(tree.read("old.fit"), "new contents");
  EXPECT_TRUE(fs::is_symlink("link.fit"));
  EXPECT_EQ(fs::status("old.fit").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // A name that does not exist yet is created, and empty contents are valid contents.
  ASSERT_TRUE(replaceFile("fresh.fit", ""));
  EXPECT_EQ(tree.read("fresh.fit"), "");
  // The three are old.fit, link.fit and fresh.fit; a forgotten temporary would make a fourth.
  EXPECT_EQ(std::distance(fs::directory_iterator(tree.path()), fs::directory_iterator()), 3);
}

TEST(HostFiles, AFailedReplaceLeavesNothingBehind) {
  TempTree tree;
  tree.directory("adir");
  EXPECT_FALSE(replaceFile("adir", "text"));  // a directory is never replaced by a file
  EXPECT_TRUE(fs::is_directory("adir"));
  EXPECT_FALSE(replaceFile("nodir/x.fit", "text"));
  EXPECT_FALSE(replaceFile("", "text"));
  // Only adir is left, so none of the three failures created a file or left a temporary.
  EXPECT_EQ(std::distance(fs::directory_iterator(tree.path()), fs::directory_iterator()), 1);
}

// The names in the tree's directory that a save left as temporaries.
int temporariesIn(const TempTree& tree) {
  int count = 0;
  // The mark is searched for anywhere in the name, because a temporary is named after its target,
  // as in ".x.fit.tmp-1-4".
  for (const auto& entry : fs::directory_iterator(tree.path()))
    if (entry.path().filename().string().find(".tmp-") != std::string::npos) ++count;
  return count;
}

TEST(HostFiles, ASaveReplacesNothingButAFile) {
  TempTree tree;
  tree.directory("adir");
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  fs::create_symlink("fifo", tree.path() + "/to-fifo");
  // Each of the two links names the other, so following either one never reaches a file.
  fs::create_symlink("loop-b", tree.path() + "/loop-a");
  fs::create_symlink("loop-a", tree.path() + "/loop-b");
  struct Case {
    const char* name;
    FileKind kind;
    const char* refusal;
  };
  // The kind and the refusal are those of the link's target: to-fifo is reported just like fifo.
  const Case cases[] = {
      {"adir", FileKind::Directory, "is a directory"},
      {"fifo", FileKind::Stream, "is a FIFO, not a file"},
      {"to-fifo", FileKind::Stream, "is a FIFO, not a file"},
      {"loop-a", FileKind::Unreachable, "is a loop of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fileKind(c.name), c.kind);
    EXPECT_EQ(replaceRefusal(c.name), c.refusal);
    EXPECT_FALSE(replaceFile(c.name, "text"));
    EXPECT_EQ(fileKind(c.name), c.kind);  // as it was
  }
  // is_symlink looks at the link itself without following it, so the loop does no harm here.
  EXPECT_TRUE(fs::is_symlink("loop-a"));
  EXPECT_EQ(temporariesIn(tree), 0);
  // An empty refusal means that the save may go ahead; a missing file is no obstacle.
  EXPECT_EQ(replaceRefusal("new.fit"), "");
  EXPECT_EQ(fileKind("new.fit"), FileKind::Missing);
}

TEST(HostFiles, AFileNobodyMayWriteIsNotReplacedEvenByRoot) {
  TempTree tree;
  tree.file("kept.fit", "old");
  // Root may write to a file whatever its mode says, so the refusal has to come from looking at
  // the write bits and not from a failed open.
  fs::permissions("kept.fit", fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(replaceRefusal("kept.fit"), "is read-only");
  EXPECT_FALSE(replaceFile("kept.fit", "new"));
  EXPECT_EQ(tree.read("kept.fit"), "old");
}

// Private device nodes with the numbers of the system's null and full devices; the test is
// skipped where device nodes cannot be made (not root, or no right to make them).
class DeviceNodes : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "making device nodes needs root";
    // The relative names land in the temporary tree, because the member tree_ is constructed
    // before SetUp runs.
    if (::mknod("null", S_IFCHR | 0666, makedev(1, 3)) != 0 ||
        ::mknod("full", S_IFCHR | 0666, makedev(1, 7)) != 0)
      GTEST_SKIP() << "device nodes cannot be made here";
  }
  static bool isDevice(const char* name) {
    struct stat info {};
    // lstat does not follow links, so this is true only if the name itself is still a character
    // device and was not swapped for a file or a link.
    return ::lstat(name, &info) == 0 && S_ISCHR(info.st_mode);
  }
  TempTree tree_;
};

TEST_F(DeviceNodes, ASaveRefusesThemAndAnOutputIsWrittenIntoThem) {
  EXPECT_EQ(replaceRefusal("null"), "is a device, not a file");
  EXPECT_FALSE(replaceFile("null", "problem"));
  EXPECT_FALSE(replaceFile("full", "problem"));
  EXPECT_TRUE(writeOutputFile("null", "picture"));
  // errno is cleared so that ENOSPC, which the full device gives for every write, can only come
  // from the call below.
  errno = 0;
  EXPECT_FALSE(writeOutputFile("full", "picture"));
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_TRUE(isDevice("null"));
  EXPECT_TRUE(isDevice("full"));
  EXPECT_EQ(temporariesIn(tree_), 0);
}

TEST(HostFiles, AnOutputToAFifoWaitsForItsReaderAndCanBeGivenUp) {
  TempTree tree;
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  {
    // The callback is told how long the write has waited and ends the wait by returning true, here
    // from 600 ms on. The block ends its scope before the second write, which must be free to wait
    // for its reader.
    const OutputWaitScope giveUp([](int waitedMs) { return waitedMs >= 600; });
    errno = 0;
    EXPECT_FALSE(writeOutputFile("fifo", "nobody reads this"));
    EXPECT_EQ(errno, ECANCELED);
  }
  std::string got;
  std::thread reader([&got] {
    // Opening a FIFO for reading blocks until a writer opens it, so it does not matter whether the
    // thread or the write below gets there first.
    const int fd = ::open("fifo", O_RDONLY);
    char buffer[4096];
    // read returns 0 once the writer has closed its end, which ends the loop with the whole
    // picture in got.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
      got.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
  });
  const std::string picture(200000, 'p');  // more than the FIFO holds at once
  EXPECT_TRUE(writeOutputFile("fifo", picture));
  reader.join();
  EXPECT_EQ(got, picture);
  EXPECT_EQ(fileKind("fifo"), FileKind::Stream);
}

TEST(HostFiles, OnlyTheTemporariesOfEndedSavesAreRemoved) {
  TempTree tree;
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  // Waiting for the child removes it from the process table. An unreaped child would still hold
  // its process number and could pass for a running save.
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const std::string stale = ".x.fit.tmp-" + std::to_string(ended) + "-3";
  const std::string running = ".x.fit.tmp-1-4";  // init's: a save that may still be going on
  tree.file(stale, "half");
  tree.file(running, "half");
  tree.file(".y.fit.tmp-" + std::to_string(ended) + "-5", "another file's");
  ASSERT_TRUE(replaceFile("x.fit", "whole"));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(running));
  // The two left are init's and the one of y.fit: a save clears up only after ended processes and
  // only for its own target.
  EXPECT_EQ(temporariesIn(tree), 2);
  EXPECT_EQ(tree.read("x.fit"), "whole");
}

// Saves killed at random moments, a few hundred times: the file is always one whole version,
// and the next save leaves no temporary behind.
TEST(HostFiles, KilledSavesLeaveNoMixedFileAndNoTemporary) {
  TempTree tree;
  // Each version is one letter repeated, so a mixture of the two, or a shortened file, equals
  // neither string.
  const std::string first(64 * 1024, 'a'), second(64 * 1024, 'b');
  ASSERT_TRUE(replaceFile("kill.fit", first));
  // How long a save takes here: the kills fall anywhere in a few of them.
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(replaceFile("kill.fit", i % 2 ? first : second));
  const auto perSave = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - started) /
                       5;
  std::mt19937 random(20240611);
  // The upper end is three average saves plus 200 microseconds, so a kill may fall before the
  // first save, within one or between two. The added part keeps the range useful where saves are
  // very quick.
  std::uniform_int_distribution<long> moment(0, 3 * perSave.count() + 200);
  for (int kill = 0; kill < 300; ++kill) {
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
      // The child never leaves this loop, so it cannot run on into the rest of the test; only the
      // SIGKILL ends it.
      for (int i = 0;; ++i) replaceFile("kill.fit", i % 2 ? first : second);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ::kill(saver, SIGKILL);
    // The wait makes sure the saver is gone before the file is read, and lets the next save see
    // its process as ended.
    ASSERT_EQ(::waitpid(saver, nullptr, 0), saver);
    const std::string now = tree.read("kill.fit");
    ASSERT_TRUE(now == first || now == second) << "a mixed file after kill " << kill;
  }
  // This save has to clear away whatever temporaries the killed ones left, though they carry other
  // process numbers than its own.
  ASSERT_TRUE(replaceFile("kill.fit", "after"));
  EXPECT_EQ(temporariesIn(tree), 0);
  EXPECT_EQ(tree.read("kill.fit"), "after");
}

}  // namespace
}  // namespace vexa::platform
