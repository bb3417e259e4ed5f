// The chooser's list without a screen: patterns, order and limits, row layout, header texts,
// names the screen cannot show, and the path names of the name field.
#include "filechooser/file_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "filechooser/chooser_paths.h"

namespace vexa::filechooser {
namespace {

using platform::DirectoryEntry;

// The time is the same for each file made here, so the row tests can expect one fixed text, "5 Mar
// 2024   14:07". The size defaults to 0 for tests where it does not matter.
DirectoryEntry file(const std::string& name, std::uint64_t size = 0) {
  DirectoryEntry e;
  e.name = name;
  e.size = size;
  e.time = {2024, 3, 5, 14, 7};
  return e;
}
// Size and time stay at their defaults; a directory's row shows "< sub-dir >" in place of both.
DirectoryEntry dir(const std::string& name) {
  DirectoryEntry e;
  e.name = name;
  e.directory = true;
  return e;
}

// The names in list order, so that one comparison checks order, filtering and the "/" that the
// list appends to directories.
std::vector<std::string> names(const FileList& list) {
  std::vector<std::string> out;
  for (const FileEntry& e : list.entries) out.push_back(e.name);
  return out;
}

TEST(FileList, PatternsMatchLikeWildcardsWithStarDotStarForEveryFile) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  // The pattern must cover the whole name, and case counts. "data.*" also takes "data", which has
  // no dot, but not "data2". "*a*b" on a run of a's needs the matcher to let a star take more
  // characters after a first failed try, and "a*b.fit" finds the file whose own name holds a star.
  const Case cases[] = {
      {"a.fit", "*.fit", true},     {"a.fit.bak", "*.fit", false},
      {"A.FIT", "*.fit", false},    {"Makefile", "*.*", true},
      {"readme.txt", "*.*", true},  {"data", "data.*", true},
      {"data.txt", "data.*", true}, {"data2", "data.*", false},
      {"ab.fit", "?b.fit", true},   {"b.fit", "?b.fit", false},
      {"a.b.c", "*.c", true},       {"abc", "a*c*", true},
      {"aaaaaaaaab", "*a*b", true}, {"x.fit", "x.fit", true},
      {"a*b.fit", "a*b.fit", true}, {"", "*", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.pattern);
    EXPECT_EQ(matchesPattern(c.name, c.pattern), c.matches);
  }
}

TEST(FileList, FilesThenDirectoriesEachByNameTheParentLast) {
  // The pattern filters files only: "notes.txt" drops out, while directories stay although none
  // ends in ".fit". Names with a leading dot are left out of both groups. The last argument asks
  // for the parent entry.
  const FileList list =
      buildFileList({dir("zeta"), file("b.fit"), dir("Alpha"), file("a.fit"), file("notes.txt"),
                     dir("beta"), file(".hidden.fit"), dir(".git")},
                    "*.fit", true);
  EXPECT_EQ(names(list),
            (std::vector<std::string>{"a.fit", "b.fit", "Alpha/", "beta/", "zeta/", "../"}));
  // The parent entry counts as a directory: Alpha, beta and zeta make three, "../" the fourth.
  EXPECT_EQ(list.directories, 4);
  EXPECT_EQ(list.files, 2);
  EXPECT_FALSE(list.cut);
  // The root has no parent entry.
  EXPECT_EQ(names(buildFileList({dir("usr")}, "*.*", false)), std::vector<std::string>{"usr/"});
}

TEST(FileList, AtMost255EntriesAndTheCutIsTold) {
  std::vector<DirectoryEntry> found;
  for (int i = 0; i < 300; ++i) found.push_back(file("f" + std::to_string(1000 + i) + ".fit"));
  for (int i = 0; i < 3; ++i) found.push_back(dir("d" + std::to_string(i)));
  // 300 files, 3 directories and the parent make 304 candidates for 255 places. The 4 directories
  // are placed first, which leaves 251 places for files, f1000 to f1250.
  const FileList list = buildFileList(found, "*.fit", true);
  ASSERT_EQ(list.entries.size(), 255u);
  EXPECT_TRUE(list.cut);
  EXPECT_EQ(list.directories, 4);
  EXPECT_EQ(list.files, 251);
  EXPECT_EQ(list.entries.front().name, "f1000.fit");  // the first names are kept
  EXPECT_EQ(list.entries.back().name, "../");
  EXPECT_EQ(countsLine(list), "4 directories,  251 files  (too many files)");

  // More directories than room: the parent stays, no file gets in.
  found.clear();
  for (int i = 0; i < 260; ++i) found.push_back(dir("d" + std::to_string(100 + i)));
  found.push_back(file("a.fit"));
  // 260 directories and the parent are already too many, so 254 named directories remain beside
  // "../". "a.fit" matches the pattern and still finds no place.
  const FileList dirs = buildFileList(found, "*.*", true);
  EXPECT_EQ(dirs.entries.size(), 255u);
  EXPECT_EQ(dirs.entries.back().name, "../");
  EXPECT_EQ(dirs.files, 0);
  EXPECT_TRUE(dirs.cut);
}

TEST(FileList, RowsShowNameSizeDateAndTime) {
  const FileList list =
      buildFileList({file("readme.txt", 1234), file("-x.txt", 5), file("Makefile", 99999999),
                     file("measurement_2024.txt", 100000000), file("a.fit.bak", 7),
                     file("abcdefgh.txt", 1), dir("sub"), dir("my.dir")},
                    "*.*", true);
  std::map<std::string, std::string> rows;
  for (const FileEntry& e : list.entries) rows[e.name] = entryRow(e);
  // The extension's dot goes to column 9 of the name.
  EXPECT_EQ(rows["readme.txt"], " readme  .txt     1234    5 Mar 2024   14:07 ");
  // A leading "-" sorts before the parent entry: the name stays as it is.
  EXPECT_EQ(rows["-x.txt"], " -x.txt              5    5 Mar 2024   14:07 ");
  EXPECT_EQ(rows["Makefile"], " Makefile     99999999    5 Mar 2024   14:07 ");
  // A longer name takes the room of the date and time; a size of nine digits shows in kilobytes.
  EXPECT_EQ(rows["measurement_2024.txt"], " measurement_2024.txt                 97656K ");
  EXPECT_EQ(rows["a.fit.bak"], " a.fit   .bak        7    5 Mar 2024   14:07 ");
  EXPECT_EQ(rows["abcdefgh.txt"], " abcdefgh.txt        1    5 Mar 2024   14:07 ");
  EXPECT_EQ(rows["sub/"], " sub/          < sub-dir >                   ");
  EXPECT_EQ(rows["my.dir/"], " my      .dir/ < sub-dir >                   ");
  EXPECT_EQ(rows["../"], " ../           < sub-dir >                   ");
  for (const auto& [name, row] : rows) EXPECT_EQ(row.size(), 45u) << name;
}

// The name part of a row: what comes before the size or "< sub-dir >" at its end.
std::string namePart(const std::string& row, std::size_t endLength) {
  return row.substr(1, row.size() - 3 - endLength);
}

TEST(FileList, LongNamesAreShownWholeOrCutWhereTheyDiffer) {
  // Two names of every length from 8 to 60 characters that differ only in their last few.
  const std::string words = "Bennett5-start-and-a-long-account-of-what-the-run-measured-";
  std::vector<DirectoryEntry> found;
  for (std::size_t length = 8; length <= 60; ++length)
    for (const char* end : {"1.fit", "2.fit"})
      found.push_back(file(words.substr(0, length - 5) + end, 1234));
  const FileList list = buildFileList(found, "*.fit", false);
  ASSERT_EQ(list.entries.size(), 106u);
  const std::size_t room = 45 - 3 - 4;  // the row less its blanks and the size's four digits
  std::set<std::string> shown;
  for (const FileEntry& e : list.entries) {
    SCOPED_TRACE(e.name);
    const std::string row = entryRow(e);
    ASSERT_EQ(row.size(), 45u);
    EXPECT_TRUE(shown.insert(namePart(row, 4)).second) << "shown twice: " << row;
    if (e.name.size() <= 16) {  // in the name's columns, or taking the size's blanks
      EXPECT_EQ(row.substr(18), "1234    5 Mar 2024   14:07 ");
      if (e.name.size() > 13) {
        EXPECT_EQ(row.substr(0, 1 + e.name.size()), " " + e.name);
      }
    } else if (e.name.size() <= room) {  // whole, with the size at the row's end
      EXPECT_EQ(row, " " + e.name + std::string(room - e.name.size() + 1, ' ') + "1234 ");
    } else {  // its start, the mark, and an end long enough to hold what differs
      const std::string label = namePart(row, 4);
      EXPECT_EQ(label.size(), room);
      EXPECT_EQ(std::count(label.begin(), label.end(), '\xAF'), 1);
      const std::size_t head = label.find('\xAF');
      EXPECT_EQ(label.substr(0, head), e.name.substr(0, head));
      EXPECT_EQ(label.substr(head + 1), e.name.substr(e.name.size() - (room - 1 - head)));
      EXPECT_GE(room - 1 - head, 5u);
    }
  }
  const auto rowOf = [&](std::size_t length, char which) {
    for (const FileEntry& e : list.entries)
      if (e.name.size() == length && e.name[length - 5] == which) return entryRow(e);
    return std::string();
  };
  EXPECT_EQ(rowOf(13, '1'), " Bennett51.fit    1234    5 Mar 2024   14:07 ");
  EXPECT_EQ(rowOf(14, '1'), " Bennett5-1.fit   1234    5 Mar 2024   14:07 ");
  EXPECT_EQ(rowOf(16, '1'), " Bennett5-st1.fit 1234    5 Mar 2024   14:07 ");
  EXPECT_EQ(rowOf(17, '1'), " Bennett5-sta1.fit" + std::string(22, ' ') + "1234 ");
  EXPECT_EQ(rowOf(60, '2'), " Bennett5-start-and-a-long\xAFn-measu2.fit 1234 ");
}

TEST(FileList, NamesAlikeAtBothEndsShowWhereTheyPart) {
  // Alike in more than a row's room at each end: only their middles tell them apart.
  const std::string start = "survey-" + std::string(40, 'a');
  const std::string end = std::string(40, 'b') + ".csv";
  const FileList list =
      buildFileList({file(start + "X" + end, 7), file(start + "Y" + end, 7),
                     file(start + "Z" + end, 7), dir(start + "X" + end), dir(start + "Y" + end)},
                    "*.*", false);
  std::set<std::string> shown;
  for (const FileEntry& e : list.entries) {
    SCOPED_TRACE(e.name);
    const std::string row = entryRow(e);
    ASSERT_EQ(row.size(), 45u);
    const std::string label = namePart(row, e.directory ? 11 : 1);
    EXPECT_TRUE(shown.insert(label).second) << "shown twice: " << row;
    EXPECT_NE(label.find(e.name[47]), std::string::npos) << row;  // the letter that differs
    EXPECT_EQ(label.substr(0, 4), "surv");
    EXPECT_EQ(label.substr(label.size() - 4), e.directory ? "csv/" : ".csv");
  }
  EXPECT_EQ(entryRow(list.entries.back()).substr(32), " < sub-dir > ");
}

TEST(FileList, NamesTheScreenCannotShowTakeOneCellPerCharacter) {
  EXPECT_EQ(shownName("donn\xC3\xA9"
                      "es.txt"),
            "donn\x82"
            "es.txt");                                   // é is in the code page
  EXPECT_EQ(shownName("\xE2\x82\xAC.txt"), "?.txt");     // the euro sign is not
  EXPECT_EQ(shownName("bad\xFF\xC3.txt"), "bad??.txt");  // bytes that are no UTF-8
  EXPECT_EQ(shownName("a\nb\tc\x7F"), "a?b?c?");         // control characters
  EXPECT_EQ(shownName("\xED\xA0\x80"), "???");           // a surrogate
  EXPECT_EQ(shownName("\xC0\xAF"), "??");                // an overlong "/"
  // The row keeps its width whatever the name holds.
  FileEntry e{
      "x\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC.txt", "", false, 1, {}, {}};
  e.shown = shownName(e.name);
  EXPECT_EQ(entryRow(e).size(), 45u);
  EXPECT_EQ(entryRow(e).substr(0, 14), " x?????  .txt ");
}

TEST(FileList, HeaderTexts) {
  EXPECT_EQ(shownPath("/home/ann/data", "*.fit"), "/home/ann/data/*.fit");
  EXPECT_EQ(shownPath("/", "*.*"), "/*.*");
  const std::string deep = "/home/ann/projects/spectroscopy/2024/march";
  // The full text has 42 + 6 = 48 characters; the last 38 are kept behind "...", which makes 41.
  // The end survives because it holds the pattern and the nearest directories.
  EXPECT_EQ(shownPath(deep, "*.fit"), "..." + (deep + "/*.fit").substr(deep.size() + 6 - 38));
  EXPECT_EQ(shownPath(deep, "*.fit").size(), 41u);

  FileList list;
  // The counts are set while the entries stay empty: countsLine reads the counts and does not
  // count entries. The singular is for exactly one; zero takes the plural.
  list.directories = 1;
  list.files = 1;
  EXPECT_EQ(countsLine(list), "1 directory,  1 file");
  list.directories = 0;
  list.files = 0;
  EXPECT_EQ(countsLine(list), "0 directories,  0 files");
}

TEST(FileList, QuickFindTakesTheFirstEntryFromTheGivenOne) {
  const FileList list = buildFileList(
      {file("data1.fit"), file("data2.fit"), file("Data.fit"), dir("docs")}, "*.*", true);
  // Order: Data.fit, data1.fit, data2.fit, docs/, ../
  EXPECT_EQ(findEntry(list, "d", 1), 2);
  // Case counts here too: "D" stops at Data.fit, the lower-case "d" passes it by. Positions are
  // 1-based, so that 0 can mean not found.
  EXPECT_EQ(findEntry(list, "D", 1), 1);
  EXPECT_EQ(findEntry(list, "data2", 2), 3);
  EXPECT_EQ(findEntry(list, "data1", 3), 0);  // never searches back
  // Directories are searched like files.
  EXPECT_EQ(findEntry(list, "doc", 1), 4);
  EXPECT_EQ(findEntry(list, "x", 1), 0);
}

TEST(ChooserPaths, TypedNamesAndDirectories) {
  EXPECT_EQ(withSlashes("data\\run1\\*.fit"), "data/run1/*.fit");
  const TypedName plain = splitTypedName("a.fit");
  EXPECT_FALSE(plain.hasDirectory);
  EXPECT_EQ(plain.name, "a.fit");
  const TypedName sub = splitTypedName("data/run1/*.fit");
  EXPECT_TRUE(sub.hasDirectory);
  EXPECT_EQ(sub.directory, "data/run1");
  EXPECT_EQ(sub.name, "*.fit");
  // For a name directly under the root the directory is "/", not an empty text.
  EXPECT_EQ(splitTypedName("/x.fit").directory, "/");
  EXPECT_EQ(splitTypedName("data/").name, "");

  // "." and empty parts vanish, ".." takes "c" away with it, and the closing slash goes. At the
  // root ".." has nothing to remove and the root stays.
  EXPECT_EQ(normalisePath("/a/./b//c/../d/"), "/a/b/d");
  EXPECT_EQ(normalisePath("/../.."), "/");
  EXPECT_EQ(resolveDirectory("/home/ann", "data/../runs"), "/home/ann/runs");
  // An absolute name replaces the start directory instead of being appended to it.
  EXPECT_EQ(resolveDirectory("/home/ann", "/tmp/"), "/tmp");
  EXPECT_EQ(resolveDirectory("/home/ann", ".."), "/home");
  EXPECT_EQ(parentPath("/home/ann"), "/home");
  EXPECT_EQ(parentPath("/home"), "/");
  EXPECT_EQ(parentPath("/"), "/");
  EXPECT_EQ(joinPath("/", "a.fit"), "/a.fit");
  EXPECT_EQ(joinPath("/home", "a.fit"), "/home/a.fit");
}

TEST(ChooserPaths, NamesInsideTheStartDirectoryComeBackRelative) {
  EXPECT_EQ(relativeTo("/home/ann", "/home/ann/a.fit"), "a.fit");
  EXPECT_EQ(relativeTo("/home/ann", "/home/ann/data/a.fit"), "data/a.fit");
  // A common beginning is not enough: "/home/anna" starts with "/home/ann", but the match has to
  // end at a slash.
  EXPECT_EQ(relativeTo("/home/ann", "/home/anna/a.fit"), "/home/anna/a.fit");
  // A file outside the start directory keeps its absolute path; no "../" is made up for it.
  EXPECT_EQ(relativeTo("/home/ann", "/home/a.fit"), "/home/a.fit");
  EXPECT_EQ(relativeTo("/", "/a.fit"), "a.fit");
}

}  // namespace
}  // namespace vexa::filechooser
