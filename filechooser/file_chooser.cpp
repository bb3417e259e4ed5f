// The file chooser: the name field, the directory it names, and the pop-up list with its
// highlight, scrolling, quick find and colour mode. The chooser keeps the directory it shows as
// a path of its own and never changes the process's current directory.
#include "filechooser/file_chooser.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

#include "filechooser/chooser_paths.h"
#include "filechooser/file_list.h"
#include "platform/host_files.h"
#include "platform/keys.h"
#include "screen/boxes.h"
#include "screen/console.h"
#include "screen/key_table.h"
#include "screen/line_edit.h"
#include "screen/popups.h"
#include "screen/screen_save.h"

namespace vexa::filechooser {

namespace {

namespace key = platform::key;

constexpr int kMaxRows = 19;  // list rows shown at once
constexpr int kFrameColumn = 15;
constexpr int kInnerWidth = 46;
constexpr int kRowColumn = 17;   // first column of header and rows
constexpr int kJumpContext = 8;  // a jump below the rows shows this many entries above

// Shows text in a message box that waits for Esc, in the toolkit's message colours.
void tellUser(const std::string& text) {
  screen::messageBox(text, screen::kEscOnly, screen::messageBorderAttr, screen::messageTextAttr);
}

// The pop-up list of one directory and the user's moves through it.
struct ListView {
  ListView(const FileList& entries, screen::WindowColours& listColours,
           const screen::ScreenSave& under, std::string header)
      : list(entries), colours(listColours), background(under), path(std::move(header)) {}

  const FileList& list;
  screen::WindowColours& colours;
  const screen::ScreenSave& background;  // the screen under the list, for the colour bar's row
  std::string path;                      // header line 1
  int rows = 1;                          // entries visible at once
  int top = 1;                           // screen row of the frame's top line
  int first = 1;                         // first visible entry
  int highlight = 1;
  std::string quickFind;

  int count() const { return static_cast<int>(list.entries.size()); }
  int lastVisible() const { return first + rows - 1; }
  int screenRowOf(int entry) const { return top + 2 + entry - first + 1; }

  void drawFrame(bool clear) {
    screen::drawBox("Choose file", clear, 2, colours.border, kFrameColumn, top, kInnerWidth,
                    rows + 2);
    screen::setWindow(1, 1, 80, 25);
  }

  // The blank column just inside the frame's left side.
  void drawInnerEdge() {
    screen::setColour(colours.border);
    for (int r = top + 1; r <= top + rows + 2; ++r) screen::writeAt(" ", kFrameColumn + 1, r);
  }

  void drawHeader() {
    screen::setWindow(1, 1, 80, 25);
    screen::setColour(colours.header);
    std::string line1 = path;
    std::string line2 = quickFind.empty() ? countsLine(list) : "Quick find : " + quickFind;
    line1.resize(kRowWidth, ' ');
    line2.resize(kRowWidth, ' ');
    screen::writeAt(line1, kRowColumn, top + 1);
    screen::writeAt(line2, kRowColumn, top + 2);
  }

  void drawRow(int entry) {
    if (entry < first || entry > lastVisible() || entry < 1 || entry > count()) return;
    screen::setWindow(1, 1, 80, 25);
    screen::setColour(entry == highlight ? colours.cursor : colours.text);
    screen::writeAt(entryRow(list.entries[static_cast<std::size_t>(entry - 1)]), kRowColumn,
                    screenRowOf(entry));
  }

  void drawRows() {
    for (int e = first; e <= lastVisible(); ++e) drawRow(e);
  }

  // Moves the visible rows one line: down (a blank line at the top) or up.
  void scrollRows(bool down) {
    screen::setColour(colours.text);
    screen::scrollArea(kRowColumn, top + 3, kRowColumn + kRowWidth - 1, top + rows + 2, down);
  }

  // Brings the view in line with a highlight that moved from `previous`; a quick-find jump
  // keeps the view when its entry is visible already.
  void follow(int previous, bool quickJump) {
    highlight = std::clamp(highlight, 1, count());
    if (std::abs(highlight - previous) <= 1) {
      if (highlight < first) {
        --first;
        scrollRows(true);
      } else if (highlight > lastVisible()) {
        ++first;
        scrollRows(false);
      }
      drawRow(previous);
      drawRow(highlight);
      return;
    }
    const int oldFirst = first;
    if (highlight > lastVisible() || (quickJump && highlight < first))
      first = highlight - kJumpContext;
    else if (!quickJump)
      first += highlight - previous;
    first = std::max(std::min(first, count() - rows + 1), 1);
    if (first != oldFirst) {
      drawRows();
    } else {
      drawRow(previous);
      drawRow(highlight);
    }
  }

  // Redraws what uses the colour of part (0 border, 1 text, 2 header, 3 cursor).
  void redrawPart(int part) {
    if (part == 0) {
      drawFrame(false);
      drawInnerEdge();
    }
    drawHeader();
    if (part == 1 || part == 3) drawRows();
  }

  // F6: the arrows recolour one part at a time, Up and Down pick the part; an ordinary key
  // ends the mode and is dropped.
  void colourMode() {
    static constexpr const char* kParts[] = {"Border", "Text  ", "Header", "Cursor"};
    std::array<std::uint8_t*, 4> attrs = {&colours.border, &colours.text, &colours.header,
                                          &colours.cursor};
    int part = 0;
    for (;;) {
      const platform::Key pressed =
          screen::pickColour(std::string(" \x18\x19 ") + kParts[part], *attrs[part]);
      if (!pressed.extended()) break;
      if (pressed == key::Up)
        part = (part + 3) % 4;
      else if (pressed == key::Down)
        part = (part + 1) % 4;
      else if (pressed == key::Left || pressed == key::Right || pressed == key::CtrlLeft ||
               pressed == key::CtrlRight)
        redrawPart(part);
    }
    // The colour bar's row gets back what was under it.
    screen::restoreOutside(background, 1, 1, 80, 24);
    screen::setWindow(1, 1, 80, 25);
    drawHeader();
  }

  // A typed key: searches for the quick-find text grown by it, or clears that text.
  void quickFindKey(std::uint8_t pressed, bool& jumped) {
    const bool nameChar =
        kFileNameCharacters.find(static_cast<char>(pressed)) != std::string_view::npos;
    if (!quickFind.empty() && !nameChar) quickFind.clear();
    if (nameChar && quickFind.size() < kMaxQuickFind) {
      const bool searching = !quickFind.empty();
      quickFind += static_cast<char>(pressed);
      const int found = findEntry(list, quickFind, searching ? highlight : 1);
      if (found > 0) {
        highlight = found;
        jumped = true;
      } else {
        quickFind.clear();
        screen::beep();
      }
    } else {
      screen::beep();
    }
    drawHeader();
  }

  // The moves of the highlight; follow() keeps it inside the list.
  void toFirst() { highlight = 1; }
  void toLast() { highlight = count(); }
  void up() { --highlight; }
  void down() { ++highlight; }
  void pageUp() { highlight -= rows; }
  void pageDown() { highlight += rows; }

  int run();
};

// The keys of the list; Enter and Esc, without an action, end it. Other characters go to
// quick find, other extended keys beep.
constexpr screen::KeyAction<void (ListView::*)()> kListKeys[] = {
    {key::Home, &ListView::toFirst},
    {key::End, &ListView::toLast},
    {key::Up, &ListView::up},
    {key::Left, &ListView::up},
    {key::Down, &ListView::down},
    {key::Right, &ListView::down},
    {key::PgUp, &ListView::pageUp},
    {key::PgDn, &ListView::pageDown},
    {key::F6, &ListView::colourMode},
    {key::Enter, nullptr},
    {key::Esc, nullptr},
};

// Runs the list until Enter (returns the highlighted entry) or Esc (returns 0).
int ListView::run() {
  rows = std::min(count(), kMaxRows);
  top = (23 - rows) / 2;
  drawFrame(true);
  drawHeader();
  drawRows();
  int previous = highlight;
  bool jumped = false;
  for (;;) {
    follow(previous, jumped);
    previous = highlight;
    jumped = false;
    screen::hideCursor();
    const platform::Key pressed = screen::readKey();
    const auto* command = screen::findKey(kListKeys, pressed);
    if (command == nullptr) {
      if (pressed.extended())
        screen::beep();
      else
        quickFindKey(pressed.ch, jumped);
    } else if (command->action != nullptr) {
      (this->*command->action)();
    } else {
      screen::drawBox("", false, 1, colours.border, kFrameColumn, top, kInnerWidth, rows + 1);
      screen::setWindow(1, 1, 80, 25);
      return pressed == key::Enter ? highlight : 0;
    }
  }
}

enum class Picked { Nothing, File, Directory };

// Lists directory with pattern and lets the user pick. A picked file's name goes into name; a
// picked directory becomes `directory`, to be listed next with the same pattern.
Picked listAndChoose(std::string& directory, const std::string& pattern, std::string& name,
                     screen::WindowColours& colours, const screen::ScreenSave& background) {
  std::vector<platform::DirectoryEntry> found;
  if (!platform::listDirectory(directory, found)) {
    tellUser(shownName(directory) + " = Invalid path");
    return Picked::Nothing;
  }
  const FileList list = buildFileList(found, pattern, directory != "/");
  if (list.entries.empty()) {
    tellUser("No files found");
    return Picked::Nothing;
  }
  ListView view(list, colours, background, shownPath(directory, pattern));
  const int chosen = view.run();
  screen::setWindow(1, 1, 80, 25);
  if (chosen == 0) return Picked::Nothing;
  const FileEntry& entry = list.entries[static_cast<std::size_t>(chosen - 1)];
  if (!entry.directory) {
    name = entry.name;
    return Picked::File;
  }
  if (entry.name == kParentName)
    directory = parentPath(directory);
  else
    directory = joinPath(directory, entry.name.substr(0, entry.name.size() - 1));
  return Picked::Directory;
}

// The name field: the prompt, then the name edited until Enter or Esc. True after Esc.
bool editName(std::string& name, const std::string& prompt, bool& insertMode,
              std::uint8_t attribute, int width) {
  screen::setColour(attribute);
  screen::writeText(prompt);
  screen::LineEditOptions field;
  field.allowed = kFileNameCharacters;
  field.leaveKeys = screen::kEscOnly;
  field.column = screen::whereX();
  field.row = screen::whereY();
  field.maxLength = 255;
  field.width = width;
  field.replaceFirst = true;
  field.editAttr = attribute;
  field.doneAttr = attribute;
  int cursor = static_cast<int>(name.size()) + 1;
  int scroll = 1;
  return screen::lineEdit(name, field, insertMode, cursor, scroll) == key::Esc;
}

}  // namespace

void chooseFile(std::string& name, std::string& pattern, bool& insertMode, bool& cancelled,
                std::uint8_t attribute, int width, screen::WindowColours& colours) {
  const std::string nameGiven = name;
  const std::string startDirectory = platform::currentDirectory();
  cancelled = false;
  const bool escaped = attribute != 0 && editName(name, pattern, insertMode, attribute, width);
  if (name.empty() && !escaped) return;  // Esc cancels even when it left the field empty

  name = withSlashes(name);
  if (hasWildcards(name) && name.find('.') == std::string::npos) name += ".*";
  std::string lastPattern;
  std::string directory = startDirectory;
  if (escaped) {
    cancelled = true;
  } else {
    const TypedName typed = splitTypedName(name);
    name = typed.name;
    if (name.empty())
      name = "*.*";
    else if (name.front() == '.')
      name = "*" + name;
    // Without a current directory only an absolute path can be listed; a plain name needs none.
    const bool absolute = typed.hasDirectory && typed.directory.front() == '/';
    if (typed.hasDirectory)
      directory = absolute || !startDirectory.empty()
                      ? resolveDirectory(startDirectory, typed.directory)
                      : std::string();
    const bool needsDirectory = typed.hasDirectory || hasWildcards(name);
    if (needsDirectory && (directory.empty() || !platform::isDirectory(directory))) {
      tellUser(shownName(typed.hasDirectory ? typed.directory : ".") + " = Invalid path");
      cancelled = true;
    }
  }
  // A file is picked from lists until one is chosen; a picked directory is listed next.
  while (!cancelled && hasWildcards(name)) {
    lastPattern = name;
    screen::ScreenSave save;
    screen::saveScreen(save);
    const Picked picked = listAndChoose(directory, lastPattern, name, colours, save);
    screen::restoreScreenAndFree(save);
    if (picked == Picked::Nothing) cancelled = true;
    if (picked == Picked::File) break;  // even a file whose name holds "*" or "?"
  }

  if (cancelled)
    name = nameGiven;
  else if (!directory.empty())
    name = relativeTo(startDirectory, joinPath(directory, name));
  pattern = lastPattern;
}

}  // namespace vexa::filechooser
