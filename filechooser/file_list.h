// The file chooser's list of one directory: which entries it holds and in what order, how each
// shows on its row, the header texts and the quick-find search. Pure: the entries come from the
// host in platform/host_files.h, and nothing here draws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_files.h"

namespace vexa::filechooser {

constexpr int kMaxEntries = 255;   // entries one list holds
constexpr int kRowWidth = 45;      // characters of a list row
constexpr int kNameColumns = 13;   // the name's part of a row
constexpr int kMaxShownPath = 40;  // a longer path shows as "..." and its end
constexpr int kMaxQuickFind = 12;  // characters of the quick-find text
constexpr char kCutMark = '\xAF';  // ends a name cut to its columns
constexpr char kUnshowable = '?';  // stands for a character the screen cannot show
inline constexpr std::string_view kParentName = "../";

// The characters a typed file name may hold, and that quick find takes: DOS's set of name
// characters with the host's "/" separator and capitals, since host names keep their case.
inline constexpr std::string_view kFileNameCharacters =
    "\\:*?_abcdefghijklmnopqrstuvwxyz0123456789.$&%`(){}-@^~!#'/"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

struct FileEntry {
  std::string name;   // host name; a directory's ends in "/"
  std::string shown;  // the same in the screen's code page
  bool directory = false;
  std::uint64_t size = 0;
  platform::FileTime time;
  std::string label;  // a name too long for its row as the row shows it (see buildFileList)
};

struct FileList {
  std::vector<FileEntry> entries;  // files by name, then directories by name, the parent last
  int directories = 0;             // the parent entry included
  int files = 0;
  bool cut = false;  // the directory held more than kMaxEntries entries
};

// True when name matches pattern: "*" stands for any run of characters, "?" for one, the rest
// for itself (case counts). A pattern ending in ".*" also matches a name without any ".", so
// that "*.*" lists every file.
bool matchesPattern(std::string_view name, std::string_view pattern);

// The list of a directory: its subdirectories, the parent entry "../" when withParent, and the
// files matching pattern; entries whose names start with "." are hidden. At most kMaxEntries
// entries: directories first (the parent kept), then files, each kept in name order. Every name
// too long for its row gets its label: cut with kCutMark so that no two rows show the same
// text, keeping as much of the name's end as tells it from the names like it.
FileList buildFileList(const std::vector<platform::DirectoryEntry>& found, std::string_view pattern,
                       bool withParent);

// A host name in the screen's code page: UTF-8 characters that the code page holds become its
// byte, anything else (control characters, bytes that are no UTF-8) becomes UNSHOWABLE, so that
// every character takes exactly one cell.
std::string shownName(std::string_view hostName);

// The row of entry, kRowWidth characters: a blank, the name in kNameColumns columns, then the
// size and the date and time of a file or " < sub-dir >" for a directory. A longer name takes
// the room of the columns after it, with only the size or "< sub-dir >" at the row's end; a
// name too long even for that shows its label (without one, cut as it would be alone).
std::string entryRow(const FileEntry& entry);

// Header line 1: directory (ending in "/") and pattern, at most kMaxShownPath characters.
std::string shownPath(std::string_view directory, std::string_view pattern);

// Header line 2 without quick find: "3 directories,  1 file" and "  (too many files)" if cut.
std::string countsLine(const FileList& list);

// The first entry from number `from` on (1-based) whose shown name starts with text, or 0.
int findEntry(const FileList& list, std::string_view text, int from);

}  // namespace vexa::filechooser
