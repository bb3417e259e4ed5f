// The host file system helpers: what a directory lists, and replacing files safely.
#include "platform/host_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/temp_tree.h"

namespace vexa::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempTree;

// Checks the directory listing and replaceFile on real files in a temporary tree. The tree is also
// the current directory, so bare names such as "data.fit" and full paths reach the same files.
// Links are followed when an entry is classified, and what is neither a directory nor a regular
// file is left out of the listing. The replace tests count the directory's entries at the end to
// catch leftover temporary files.
TEST(HostFiles, ListsDirectoriesAndRegularFilesOnly) {
  TempTree tree;
  tree.file("data.fit", "12345");
  tree.directory("sub");
  fs::create_symlink("sub", tree.path() + "/link-to-sub");
  fs::create_symlink("nowhere", tree.path() + "/dangling");
  ASSERT_EQ(::mkfifo((tree.path() + "/pipe").c_str(), 0600), 0);
  tree.touch("data.fit", 2023, 11, 4, 9, 30);

  std::vector<DirectoryEntry> entries;
  ASSERT_TRUE(listDirectory(tree.path(), entries));
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  // Five entries exist; the pipe and the dangling link are missing from the list.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "data.fit");
  EXPECT_FALSE(entries[0].directory);
  EXPECT_EQ(entries[0].size, 5u);
  EXPECT_EQ(entries[0].time.year, 2023);
  EXPECT_EQ(entries[0].time.month, 11);
  EXPECT_EQ(entries[0].time.day, 4);
  EXPECT_EQ(entries[0].time.hour, 9);
  EXPECT_EQ(entries[0].time.minute, 30);
  // A link is listed under its own name but with the kind of its target.
  EXPECT_EQ(entries[1].name, "link-to-sub");
  EXPECT_TRUE(entries[1].directory);
  EXPECT_EQ(entries[2].name, "sub");

  EXPECT_FALSE(isRegularFile(tree.path() + "/pipe"));
  EXPECT_TRUE(isRegularFile("data.fit"));
  EXPECT_FALSE(isRegularFile("sub"));
  EXPECT_TRUE(isDirectory("link-to-sub"));
  EXPECT_FALSE(listDirectory(tree.path() + "/data.fit", entries));
  // The vector still held three entries, so a failed listing clears it.
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(currentDirectory(), tree.path());
}

TEST(HostFiles, ReplacingAFileKeepsItsPermissionsAndItsLink) {
  TempTree tree;
  tree.file("old.fit", "old");
  fs::permissions("old.fit",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("old.fit", tree.path() + "/link.fit");
  // Written through the link: the target gets the contents, and the link must not turn into a
  // regular file.
  ASSERT_TRUE(replaceFile("link.fit", "new contents"));
  EXPECT_EQ(tree.read("old.fit"), "new contents");
  EXPECT_TRUE(fs::is_symlink("link.fit"));
  EXPECT_EQ(fs::status("old.fit").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  ASSERT_TRUE(replaceFile("fresh.fit", ""));
  EXPECT_EQ(tree.read("fresh.fit"), "");
  // old.fit, link.fit and fresh.fit, and no temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(tree.path()), fs::directory_iterator()), 3);
}

TEST(HostFiles, AFailedReplaceLeavesNothingBehind) {
  TempTree tree;
  tree.directory("adir");
  EXPECT_FALSE(replaceFile("adir", "text"));  // a directory is never replaced by a file
  EXPECT_TRUE(fs::is_directory("adir"));
  EXPECT_FALSE(replaceFile("nodir/x.fit", "text"));
  EXPECT_FALSE(replaceFile("", "text"));
  EXPECT_EQ(std::distance(fs::directory_iterator(tree.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace vexa::platform
