// The constants screen.
#include "work/constants_screen.h"

#include <string>
#include <vector>

#include "fit/problem.h"
#include "help/context_help.h"
#include "platform/keys.h"
#include "screen/console.h"
#include "screen/fields.h"
#include "screen/key_table.h"
#include "work/compile_function.h"
#include "work/main_screen.h"
#include "work/number_fields.h"
#include "work/scrolling_list.h"

namespace vexa::work {

using fit::problem;

namespace {

namespace key = platform::key;
using platform::ctrl;

constexpr int kListRows = 20;  // entries visible at once
constexpr int kFirstRow = 5;   // screen row of list line 1
constexpr int kLastRow = kFirstRow + kListRows - 1;
constexpr int kMarkColumn = 15;
constexpr int kFieldColumn = 18;  // the field's left mark; the value starts one column right
constexpr int kFieldWidth = 15;

// A copy of one constant; the screen edits these and writes them back when it is left.
struct Entry {
  int slot;
  std::string name;
  Real value;
  char fitMark;
};

struct ConstantsScreen {
  std::vector<Entry> entries;  // the working list, entry i at index i - 1
  bool allowMarking;
  int top = 0;  // entries scrolled off above the list
  int row = 1;  // list line of the current entry, 1..20

  int count() const { return static_cast<int>(entries.size()); }
  int current() const { return top + row; }
  Entry& entry(int number) { return entries[static_cast<std::size_t>(number - 1)]; }

  // "    3.      ab* = 2.5": number, name, mark and value, the rest of the row cleared.
  void writeEntry(int number, int screenRow) {
    const Entry& e = entry(number);
    screen::writeRowFrom(screen::rightAligned(std::to_string(number), 5) + "." +
                             screen::rightAligned(e.name, 8) + e.fitMark + " = " +
                             core::shownNumber(e.value, problem.realFormat),
                         1, screenRow);
  }

  void drawList() {
    screen::setColour(3);
    int line = 1;
    for (; line <= kListRows && top + line <= count(); ++line)
      writeEntry(top + line, kFirstRow + line - 1);
    if (line <= kListRows) {
      screen::gotoXY(1, kFirstRow + line - 1);
      screen::clearToEol();
    }
  }

  void drawHeader() {
    screen::setWindow(1, 1, 80, 25);
    screen::setColour(3);
    screen::clearWindow();
    screen::writeAt(" Assign values to the " + std::to_string(count()) + " constants", 1, 1);
    screen::writeAt(std::string(35, '*'), 1, 2);
    screen::writeAt(" ^Q,? = Quit,    * = Mark as a variable for function fitting.", 1, 3);
  }

  // Moves the rows of the list one down (Up at the top) or one up (Down at the bottom).
  void scrollList(bool down) { screen::scrollArea(1, kFirstRow, 80, kLastRow, down); }

  // The window over the list; a jump always redraws it.
  ScrollingList list() {
    return {top,
            row,
            kListRows,
            kFirstRow,
            count(),
            true,
            [this](bool down) { scrollList(down); },
            [this](int number, int screenRow) { writeEntry(number, screenRow); },
            [this] { drawList(); }};
  }

  // '*': the current constant is marked (or unmarked) when marking is allowed; on to the next.
  void markAndNext() {
    if (allowMarking) {
      Entry& e = entry(current());
      e.fitMark = e.fitMark == '*' ? ' ' : '*';
      screen::writeRowFrom(
          std::string(1, e.fitMark) + " = " + core::shownNumber(e.value, problem.realFormat),
          kMarkColumn, kFirstRow + row - 1);
    }
    next();
  }
  void next() { list().moveDown(); }
  void showHelp() { help::contextHelp(help::kContextConstants); }

  platform::Key editValue();
  void run();

  // Copies values and marks back into the slots that still hold the same names.
  void writeBack() const {
    for (const Entry& e : entries) {
      fit::Constant& slot = problem.constants[static_cast<std::size_t>(e.slot)];
      if (slot.name == e.name) {
        slot.value = e.value;
        slot.fitMark = e.fitMark;
      }
    }
  }
};

// The keys of the screen. Each ends the value field (the value typed there counts) and then
// acts; the rows without an action go back to the main screen.
constexpr screen::KeyAction<void (ConstantsScreen::*)()> kScreenKeys[] = {
    {key::Enter, &ConstantsScreen::next},  {platform::Key{'*'}, &ConstantsScreen::markAndNext},
    {key::F1, &ConstantsScreen::showHelp}, {ctrl('Q'), nullptr},
    {platform::Key{'?'}, nullptr},
};

// The value field ends on the screen's keys and on the moves through the list.
constexpr auto kValueLeaveKeys =
    screen::joinKeys(screen::keysOf(kScreenKeys), screen::keysOf(kListMoves));

// The value field of the current entry; returns the key that ended it.
platform::Key ConstantsScreen::editValue() {
  screen::NumberField field = numberField(kFieldColumn, kFirstRow + row - 1, kFieldWidth, 3);
  field.leaveKeys = kValueLeaveKeys;
  return editNumber(entry(current()).value, field);
}

// Runs the editing loop until ^Q or '?'.
void ConstantsScreen::run() {
  while (actOnListKey(*this, kScreenKeys, editValue())) {
  }
}

}  // namespace

void constantsScreen(bool allowMarking) {
  // The compile brings the constant table up to date; the program itself is not needed here.
  if (!compileFunction()) return;

  ConstantsScreen screen{{}, allowMarking};
  for (int i = 0; i < problem.constantCount; ++i) {
    const int slot = problem.constantOrder[static_cast<std::size_t>(i)];
    const fit::Constant& c = problem.constants[static_cast<std::size_t>(slot)];
    screen.entries.push_back({slot, c.name, c.value, c.fitMark});
  }
  if (screen.entries.empty()) {
    screen::setWindow(1, 1, 80, 25);
    showMessage("No constants defined.   ");
    return;
  }
  screen.drawHeader();
  screen.drawList();
  screen.run();
  screen.writeBack();
  redrawMainScreen();
}

}  // namespace vexa::work
