// The chooser's list without a screen: patterns, order and limits, row layout, header texts,
// names the screen cannot show, and the path names of the name field.
#include "filechooser/file_list.h"

#include <gtest/gtest.h>

#include <map>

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
  // Looking rows up by name keeps the checks independent of the sort order. A name missing from
  // the list would yield an empty row and fail its comparison.
  std::map<std::string, std::string> rows;
  for (const FileEntry& e : list.entries) rows[e.name] = entryRow(e);
  // The extension's dot goes to column 9 of the name.
  EXPECT_EQ(rows["readme.txt"], " readme  .txt     1234    5 Mar 2024   14:07 ");
  // A leading "-" sorts before the parent entry: the name stays as it is.
  EXPECT_EQ(rows["-x.txt"], " -x.txt              5    5 Mar 2024   14:07 ");
  // Eight digits are the most the size column shows in bytes. One byte more, 100000000, is divided
  // by 1024 and gives 97656K, the fraction dropped.
  EXPECT_EQ(rows["Makefile"], " Makefile     99999999    5 Mar 2024   14:07 ");
  // A long name is cut visibly; a size of nine digits shows in kilobytes.
  EXPECT_EQ(rows["measurement_2024.txt"], " measurement_\xAF  97656K    5 Mar 2024   14:07 ");
  // The split is at the last dot: "a.fit" is the stem and ".bak" the extension.
  EXPECT_EQ(rows["a.fit.bak"], " a.fit   .bak        7    5 Mar 2024   14:07 ");
  // A stem of eight characters fills its columns exactly, so no blank is left before the dot.
  EXPECT_EQ(rows["abcdefgh.txt"], " abcdefgh.txt        1    5 Mar 2024   14:07 ");
  EXPECT_EQ(rows["sub/"], " sub/          < sub-dir >                   ");
  // The "/" travels with the extension; without an extension, as in "sub/", it follows the name
  // directly.
  EXPECT_EQ(rows["my.dir/"], " my      .dir/ < sub-dir >                   ");
  EXPECT_EQ(rows["../"], " ../           < sub-dir >                   ");
  // Cutting and padding must end at the same width for each row, as the chooser's list is 45
  // columns wide.
  for (const auto& [name, row] : rows) EXPECT_EQ(row.size(), 45u) << name;
}

TEST(FileList, NamesTheScreenCannotShowTakeOneCellPerCharacter) {
  // The literal is split because a hex escape takes in all hex digits that follow: "\xA9es" would
  // read the "e" as part of the number. The two UTF-8 bytes become one code page byte.
  EXPECT_EQ(shownName("donn\xC3\xA9"
                      "es.txt"),
            "donn\x82"
            "es.txt");                                   // é is in the code page
  // Three bytes form one valid character, so they give a single "?".
  EXPECT_EQ(shownName("\xE2\x82\xAC.txt"), "?.txt");     // the euro sign is not
  // Invalid input is replaced byte by byte: \xFF can start nothing, and \xC3 lacks its second
  // byte. The dot after it is kept.
  EXPECT_EQ(shownName("bad\xFF\xC3.txt"), "bad??.txt");  // bytes that are no UTF-8
  EXPECT_EQ(shownName("a\nb\tc\x7F"), "a?b?c?");         // control characters
  EXPECT_EQ(shownName("\xED\xA0\x80"), "???");           // a surrogate
  EXPECT_EQ(shownName("\xC0\xAF"), "??");                // an overlong "/"
  // The row keeps its width whatever the name holds.
  FileEntry e{
      "x\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC.txt", "", false, 1, {}};
  // This entry does not come from buildFileList, so its shown text has to be filled in here.
  e.shown = shownName(e.name);
  EXPECT_EQ(entryRow(e).size(), 45u);
  // The name has 20 bytes but ten characters. "x" and five "?" take six cells, two blanks pad the
  // stem to eight, and the dot lands in column 9.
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
