// Building, ordering and laying out the chooser's list of one directory.
#include "filechooser/file_list.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "platform/cp437.h"

namespace vexa::filechooser {

namespace {

// Turns the raw entries of one directory into the text rows of a pop-up list. buildFileList
// filters, sorts and caps the entries and keeps each name twice: in host bytes, for sorting and
// for building paths, and as shownName converts it, one CP437 character per column, for layout and
// searching. entryRow, countsLine and shownPath make the visible text, and findEntry searches the
// shown names by prefix. Entry numbers passed to and from findEntry start at 1, with 0 for no
// match, while the vector starts at 0.
constexpr std::size_t kSizeColumns = 8;
constexpr int kDotColumn = 9;  // a name's "." is moved here when the name still fits

// Glob matching without recursion: on a mismatch the last "*" takes one more character.
bool globMatch(std::string_view text, std::string_view pattern) {
  std::size_t t = 0, p = 0;
  // starAt is the last "*" passed in the pattern, and starText the text position up to which that
  // "*" has taken characters. Going back only to the last "*" is enough, since an earlier one
  // could gain nothing by taking more.
  std::size_t starAt = std::string_view::npos, starText = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++t;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      starText = t;
    } else if (starAt != std::string_view::npos) {
      // For "abcbd" against "a*bd", the first "b" matches but "c" is not "d", so the match
      // restarts after the "*" with one more character taken, until "bd" lines up with the end.
      p = starAt + 1;
      t = ++starText;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The text is used up here, so whatever is left of the pattern after trailing stars means no
  // match.
  return p == pattern.size();
}

// Plain byte order on the host name: upper-case ASCII sorts before lower-case, and a directory is
// compared with its "/" included.
bool byName(const FileEntry& a, const FileEntry& b) { return a.name < b.name; }

// Length of the UTF-8 sequence that starts with lead and the lowest allowed second byte, so
// that overlong forms and surrogates count as no UTF-8; 0 when lead starts none.
struct Lead {
  int length;
  // low and high bound the second byte only; later bytes may be anything from 0x80 to 0xBF.
  std::uint8_t low;
  std::uint8_t high;
};
Lead utf8Lead(std::uint8_t lead) {
  // 0xC0 and 0xC1 could only start overlong forms, so they fall through to the zero result, as do
  // stray continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  // The second byte stops at 0x8F because Unicode ends at U+10FFFF.
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// The name in its kNameColumns columns: an extension's "." moved to column 9 when the name then
// still fits, a name too long for the columns cut and marked.
std::string nameColumns(const FileEntry& entry) {
  std::string name = entry.shown;
  const std::size_t dot = name.rfind('.');
  if (name > kParentName && dot != std::string::npos && dot < kDotColumn - 1 &&
      name.size() + (kDotColumn - 1 - dot) <= kNameColumns)
    name.insert(dot, kDotColumn - 1 - dot, ' ');
  if (name.size() > kNameColumns) {
    name.resize(kNameColumns);
    name.back() = kCutMark;
  }
  name.resize(kNameColumns, ' ');
  return name;
}

// The size in at most 8 characters: bytes, or whole kilo-, mega-, giga-... bytes.
std::string sizeText(std::uint64_t size) {
  static constexpr const char* kUnits[] = {"K", "M", "G", "T", "P", "E"};
  std::string text;
  // 99999999 is the largest number that fills the 8 columns without a unit.
  if (size <= 99999999) {
    text = std::to_string(size);
  } else {
    std::size_t unit = 0;
    size /= 1024;
    // With a unit letter only 7 digits fit. 20000000000 bytes become 19531250 K, still too long,
    // then 19073 M, shown as "19073M". Division rounds down.
    while (size > 9999999 && unit + 1 < std::size(kUnits)) {
      size /= 1024;
      ++unit;
    }
    text = std::to_string(size) + kUnits[unit];
  }
  // The subtraction is unsigned, so text longer than kSizeColumns would wrap it to a huge count;
  // the two limits above rule that out.
  return std::string(kSizeColumns - text.size(), ' ') + text;
}

// What a row whose name is longer than kNameColumns shows at its end, and the room left for the
// name before it: a blank at each end of the row and one before this text.
std::string longRowEnd(const FileEntry& entry) {
  if (entry.directory) return "< sub-dir >";
  const std::string size = sizeText(entry.size);
  return size.substr(size.find_first_not_of(' '));
}
std::size_t longNameRoom(const FileEntry& entry) {
  return kRowWidth - 3 - longRowEnd(entry).size();
}

bool isLongName(const FileEntry& entry) { return entry.shown.size() > kNameColumns; }
bool needsCut(const FileEntry& entry) {
  return isLongName(entry) && entry.shown.size() > longNameRoom(entry);
}

// The first tail length to try when name is cut to room characters: a third of them, at least
// its extension, and at least one character of the start.
std::size_t firstTail(std::string_view name, std::size_t room) {
  std::size_t tail = (room - 1) / 3;
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && name.size() - dot < room / 2)
    tail = std::max(tail, name.size() - dot);
  return std::min(tail, room - 2);
}

// How much of their start and of their end two names share.
struct Shared {
  std::size_t start;
  std::size_t end;
};
Shared shared(std::string_view a, std::string_view b) {
  const std::size_t most = std::min(a.size(), b.size());
  Shared s{0, 0};
  while (s.start < most && a[s.start] == b[s.start]) ++s.start;
  while (s.end < most && a[a.size() - 1 - s.end] == b[b.size() - 1 - s.end]) ++s.end;
  return s;
}

// The label of a name longer than room: its start, the cut mark and its end, or, when every such
// text is taken or leaves it alike to a name of others (they share more than room characters
// at both ends), its start, a part of its middle and its end between two marks.
std::string cutLabel(std::string_view name, std::size_t room, const std::vector<Shared>& others,
                     const std::set<std::string>& taken) {
  const auto cut = [&](std::size_t head, std::size_t tail) {
    return std::string(name.substr(0, head)) + kCutMark +
           std::string(name.substr(name.size() - tail));
  };
  // Alike to none of others: a name cut with the same head and tail shows the same text only
  // when the two share at least that much of their start and their end.
  const auto apart = [&](std::size_t head, std::size_t tail) {
    return std::none_of(others.begin(), others.end(),
                        [&](const Shared& s) { return head <= s.start && tail <= s.end; });
  };
  const std::size_t first = firstTail(name, room);
  std::vector<std::size_t> tails;
  for (std::size_t t = first; t <= room - 2; ++t) tails.push_back(t);
  for (std::size_t t = first - 1; t >= 1; --t) tails.push_back(t);
  for (std::size_t tail : tails) {
    const std::string text = cut(room - 1 - tail, tail);
    if (apart(room - 1 - tail, tail) && taken.count(text) == 0) return text;
  }
  // The middle part nearest to where the name parts from the names most like it.
  std::size_t parts = 0;
  for (const Shared& s : others) parts = std::max(parts, s.start);
  const std::size_t end = (room - 2) / 3;
  const std::size_t middle = room - 2 - 2 * end;
  std::vector<std::size_t> starts;
  for (std::size_t m = end + 1; m + middle + end < name.size(); ++m) starts.push_back(m);
  const auto distance = [&](std::size_t m) {
    const std::size_t centre = m + middle / 2;
    return centre > parts ? centre - parts : parts - centre;
  };
  std::stable_sort(starts.begin(), starts.end(),
                   [&](std::size_t a, std::size_t b) { return distance(a) < distance(b); });
  for (std::size_t m : starts) {
    const std::string text = std::string(name.substr(0, end)) + kCutMark +
                             std::string(name.substr(m, middle)) + kCutMark +
                             std::string(name.substr(name.size() - end));
    if (taken.count(text) == 0) return text;
  }
  return cut(room - 1 - first, first);
}

// Labels every entry whose name is too long for its row, each unlike every other row's name.
void labelLongNames(std::vector<FileEntry>& entries) {
  std::set<std::string> taken;
  std::vector<FileEntry*> cut;
  for (FileEntry& e : entries) {
    if (needsCut(e))
      cut.push_back(&e);
    else if (isLongName(e))
      taken.insert(e.shown);
  }
  for (FileEntry* e : cut) {
    const std::size_t room = longNameRoom(*e);
    // Only names cut to the same width can show the same text: the mark stands elsewhere in
    // the others.
    std::vector<Shared> others;
    for (const FileEntry* other : cut)
      if (other != e && longNameRoom(*other) == room)
        others.push_back(shared(e->shown, other->shown));
    e->label = cutLabel(e->shown, room, others, taken);
    taken.insert(e->label);
  }
}

// " 5 Mar 2024   14:07": day in 2, month, year in 5, hour in 5, ":" and the minute in 2.
std::string dateText(const platform::FileTime& t) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The range check keeps a month of 0 or above 12 from indexing outside kMonths.
  const char* month = t.month >= 1 && t.month <= 12 ? kMonths[t.month - 1] : "???";
  char text[40];
  std::snprintf(text, sizeof text, "%2d %s%5d%5d:%02d", t.day, month, t.year, t.hour, t.minute);
  return text;
}

}  // namespace

bool matchesPattern(std::string_view name, std::string_view pattern) {
  if (globMatch(name, pattern)) return true;
  // A pattern ending in ".*" also takes names without a dot, as DOS did: "*.*" finds "README"
  // because the name is tried again against "*".
  return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
         name.find('.') == std::string_view::npos &&
         globMatch(name, pattern.substr(0, pattern.size() - 2));
}

FileList buildFileList(const std::vector<platform::DirectoryEntry>& found, std::string_view pattern,
                       bool withParent) {
  std::vector<FileEntry> directories;
  std::vector<FileEntry> files;
  for (const platform::DirectoryEntry& e : found) {
    if (e.name.empty() || e.name.front() == '.') continue;
    if (e.directory)
      directories.push_back({e.name + "/", shownName(e.name) + "/", true, 0, {}, {}});
    else if (matchesPattern(e.name, pattern))
      files.push_back({e.name, shownName(e.name), false, e.size, e.time, {}});
  }
  std::sort(directories.begin(), directories.end(), byName);
  std::sort(files.begin(), files.end(), byName);

  FileList list;
  const std::size_t directoryRoom = kMaxEntries - (withParent ? 1 : 0);
  if (directories.size() > directoryRoom) {
    directories.resize(directoryRoom);
    list.cut = true;
  }
  if (withParent)
    directories.push_back({std::string(kParentName), std::string(kParentName), true, 0, {}, {}});
  const std::size_t fileRoom = kMaxEntries - directories.size();
  if (files.size() > fileRoom) {
    files.resize(fileRoom);
    list.cut = true;
  }
  list.directories = static_cast<int>(directories.size());
  list.files = static_cast<int>(files.size());
  list.entries = std::move(files);
  list.entries.insert(list.entries.end(), std::make_move_iterator(directories.begin()),
                      std::make_move_iterator(directories.end()));
  labelLongNames(list.entries);
  return list;
}

std::string shownName(std::string_view hostName) {
  std::string shown;
  std::size_t i = 0;
  while (i < hostName.size()) {
    const auto byte = static_cast<std::uint8_t>(hostName[i]);
    if (byte < 0x80) {
      shown += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : kUnshowable;
      ++i;
      continue;
    }
    const Lead lead = utf8Lead(byte);
    bool valid = lead.length > 0 && i + static_cast<std::size_t>(lead.length) <= hostName.size();
    char32_t code = 0;
    if (valid) {
      code = byte & (0x7F >> lead.length);
      for (int k = 1; k < lead.length && valid; ++k) {
        const auto next = static_cast<std::uint8_t>(hostName[i + static_cast<std::size_t>(k)]);
        const std::uint8_t low = k == 1 ? lead.low : 0x80;
        const std::uint8_t high = k == 1 ? lead.high : 0xBF;
        valid = next >= low && next <= high;
        code = (code << 6) | (next & 0x3F);
      }
    }
    if (!valid) {
      shown += kUnshowable;  // one mark per stray byte
      ++i;
      continue;
    }
    const int mapped = platform::unicodeToCp437(code);
    shown += mapped >= 0 ? static_cast<char>(mapped) : kUnshowable;
    i += static_cast<std::size_t>(lead.length);
  }
  return shown;
}

std::string entryRow(const FileEntry& entry) {
  std::string row;
  if (!isLongName(entry)) {
    row = " " + nameColumns(entry);
    row += entry.directory ? " < sub-dir >" : sizeText(entry.size) + "   " + dateText(entry.time);
  } else if (const std::string end = longRowEnd(entry);
             !entry.directory &&
             entry.shown.size() + 1 + end.size() <= kNameColumns + kSizeColumns) {
    // Just too long for its columns: the name takes the size's blanks, the date stays.
    std::string name = entry.shown;
    name.resize(kNameColumns + kSizeColumns - end.size(), ' ');
    row = " " + name + end + "   " + dateText(entry.time);
  } else {
    const std::size_t room = longNameRoom(entry);
    std::string name = entry.shown;
    if (needsCut(entry))
      name = entry.label.size() == room ? entry.label : cutLabel(entry.shown, room, {}, {});
    name.resize(room, ' ');
    row = " " + name + " " + end;
  }
  row.resize(kRowWidth, ' ');
  return row;
}

std::string shownPath(std::string_view directory, std::string_view pattern) {
  std::string path = shownName(directory);
  if (path.empty() || path.back() != '/') path += '/';
  path += shownName(pattern);
  if (path.size() > kMaxShownPath) path = "..." + path.substr(path.size() - (kMaxShownPath - 2));
  return path;
}

std::string countsLine(const FileList& list) {
  std::string line = std::to_string(list.directories) + " director" +
                     (list.directories == 1 ? "y" : "ies") + ",  " + std::to_string(list.files) +
                     " file" + (list.files == 1 ? "" : "s");
  // Tells the user that the counts cover only the entries kept.
  if (list.cut) line += "  (too many files)";
  return line;
}

int findEntry(const FileList& list, std::string_view text, int from) {
  const int count = static_cast<int>(list.entries.size());
  // The entry at from is tested too, so a growing search text can stay on the entry it already
  // found. The search does not wrap round to the start.
  for (int i = std::max(from, 1); i <= count; ++i) {
    const std::string& shown = list.entries[static_cast<std::size_t>(i - 1)].shown;
    // A shown name shorter than text compares unequal, so it needs no length check. Case matters.
    if (shown.compare(0, text.size(), text) == 0) return i;
  }
  return 0;
}

}  // namespace vexa::filechooser
