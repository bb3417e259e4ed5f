// The data editor: the table, its keys, the fill box and reading columns from a text file.
#include "work/data_editor.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "core/text.h"
#include "files/text_data.h"
#include "fit/problem.h"
#include "help/context_help.h"
#include "platform/keys.h"
#include "screen/boxes.h"
#include "screen/console.h"
#include "screen/fields.h"
#include "screen/key_table.h"
#include "screen/line_edit.h"
#include "work/file_commands.h"
#include "work/main_screen.h"
#include "work/number_fields.h"
#include "work/scrolling_list.h"

namespace vexa::work {

using files::readTextData;
using files::TextColumns;
using fit::MAX_DATA_PAIRS;
using fit::problem;

DataEditorView dataView;

void resetDataEditorView() { dataView = DataEditorView{}; }

namespace {

namespace key = platform::key;
using core::upperCase;
using platform::ctrl;

constexpr int kListLines = 20;    // rows shown at once
constexpr int kFirstListRow = 5;  // screen row of list line 1
constexpr int kLastListRow = kFirstListRow + kListLines - 1;
constexpr int kListRight = 51;  // the list's columns end here; the goto hint stands beside them
constexpr int kYColumn = 33;    // where an f(x) value starts
constexpr int kCellWidth = 15;
constexpr int kBlockColour = 11;
constexpr int kTextColour = 3;

// The box of ^F and ^R: its frame's corner, its inner size and its attribute.
constexpr int kBoxColumn = 15;
constexpr int kBoxRow = 8;
constexpr int kBoxWidth = 50;
constexpr int kBoxHeight = 10;
constexpr std::uint8_t kBoxAttr = 15;
constexpr int kFileFieldWidth = 36;  // the name field after "Filename: " fills the box's row

const std::string& variableName() { return problem.constants[fit::independentSlot].name; }

// Blanks screen rows from..to whole, in colour 3.
void clearRows(int from, int to) {
  screen::setWindow(1, 1, 80, 25);
  screen::setColour(kTextColour);
  for (int r = from; r <= to; ++r) {
    screen::gotoXY(1, r);
    screen::clearToEol();
  }
}

fit::DataPair& row(int number) { return problem.data[static_cast<std::size_t>(number)]; }

// A row made part of the table beyond its end starts as (0, 0).
void growTo(int number) {
  if (number <= problem.dataCount) return;
  row(number) = {};
  problem.dataCount = number;
}

struct DataEditor {
  DataEditorView& view = dataView;

  int current() const { return view.dataTop + view.dataRow; }
  int count() const { return problem.dataCount; }
  int rowColour(int number) const {
    return number >= problem.blockFirst && number <= problem.blockLast ? kBlockColour : kTextColour;
  }

  // ---- Drawing ----

  void drawHeader() {
    screen::setWindow(1, 1, 80, 25);
    screen::setColour(kTextColour);
    screen::clearWindow();
    drawTitleRow();
    screen::setColour(kTextColour);
    screen::writeAt("********************************       ", 1, 2);
    screen::setColour(kBlockColour);
    screen::writeAt("^T,^B = Mark top & bottom of block", 40, 2);
    screen::setColour(kTextColour);
    screen::writeAt(" ^Q,^D=Quit, ^X=DelLine, ^I=InsLine,  Ctrl-Left/Right=Column,   ^R=ReadData",
                    1, 3);
    const std::string& v = variableName();
    screen::writeAt(screen::rightAligned("---- " + v + " ----", 21) +
                        screen::rightAligned("--- f(" + v + ") ---", 20),
                    1, 4);
    screen::writeAt("^Y=DelBlock, ^F=FillData", 52, 4);
  }

  void drawTitleRow() {
    screen::setColour(kTextColour);
    screen::writeAt(" Edit data for function fitting        ", 1, 1);
    screen::setColour(kBlockColour);
    screen::writeAt("Highlight a data block for fitting:", 40, 1);
  }

  // "   12.      1.5                 2.25" on screen row `screenRow`, in the row's colour.
  void writeRow(int number, int screenRow) {
    std::string text = screen::rightAligned(std::to_string(number), 5) + ".      " +
                       core::shownNumber(row(number).x, problem.realFormat);
    text.resize(kYColumn - 1, ' ');
    text += core::shownNumber(row(number).y, problem.realFormat);
    text.resize(kListRight, ' ');
    screen::setWindow(1, 1, 80, 25);
    screen::setColour(rowColour(number));
    screen::writeAt(text, 1, screenRow);
  }

  // Rows from list line `line` down; the line after the last row shown is blanked.
  void drawListFrom(int line) {
    for (; line <= kListLines && view.dataTop + line <= count(); ++line)
      writeRow(view.dataTop + line, kFirstListRow + line - 1);
    screen::setColour(kTextColour);
    if (line <= kListLines)
      screen::writeAt(std::string(kListRight, ' '), 1, kFirstListRow + line - 1);
    screen::writeAt("^G=Goto line #", 52, kFirstListRow);
  }
  void drawList() { drawListFrom(1); }

  // Moves the list's rows one line: down (a blank line at the top) or up.
  void scrollList(bool down) {
    screen::setColour(kTextColour);
    screen::scrollArea(1, kFirstListRow, kListRight, kLastListRow, down);
  }

  // ---- Moving ----

  // The window over the table as it stands now; a jump redraws only when the window moved.
  ScrollingList list() {
    return {view.dataTop,
            view.dataRow,
            kListLines,
            kFirstListRow,
            count(),
            false,
            [this](bool down) { scrollList(down); },
            [this](int number, int screenRow) { writeRow(number, screenRow); },
            [this] { drawList(); }};
  }

  // Enter: from x to f(x); from f(x) to the x of the next row, appending one at the end.
  void enter() {
    if (view.dataColumn == 0) {
      view.dataColumn = 1;
      return;
    }
    view.dataColumn = 0;
    if (current() == count()) {
      if (count() >= MAX_DATA_PAIRS) return;
      growTo(count() + 1);
    }
    list().moveDown();
    writeRow(current(), kFirstListRow + view.dataRow - 1);
  }

  // ---- Changing the table ----

  void insertRow() {
    if (count() >= MAX_DATA_PAIRS) {
      tableFull();
      return;
    }
    ++problem.dataCount;
    for (int r = count(); r > current(); --r) row(r) = row(r - 1);
    row(current()) = {};
    drawListFrom(view.dataRow);
  }

  // The message stands at the end of the title row, which is drawn again after it.
  void tableFull() {
    screen::setWindow(1, 1, 80, 25);
    showMessage("\aMax data pairs = " + std::to_string(MAX_DATA_PAIRS) + ".", 37, 1);
    drawTitleRow();
  }

  void deleteRow() {
    if (count() <= 1) return;
    for (int r = current(); r < count(); ++r) row(r) = row(r + 1);
    --problem.dataCount;
    if (current() > count() && --view.dataRow == 0) {
      --view.dataTop;
      view.dataRow = 1;
    }
    drawListFrom(view.dataRow);
  }

  void markTop() {
    problem.blockFirst = current();
    if (problem.blockLast < problem.blockFirst) problem.blockLast = MAX_DATA_PAIRS;
    drawList();
  }

  void markBottom() {
    problem.blockLast = current();
    if (problem.blockFirst > problem.blockLast) problem.blockFirst = 1;
    drawList();
  }

  // ^Y: the block's rows go; the cursor lands on the row before them (or the last row), shown
  // on the 7th line when there are rows enough above it.
  void deleteBlock() {
    if (count() <= 1) return;
    const int first = problem.blockFirst;
    const int last = problem.blockLast;
    if (first <= last) {
      if (last >= count()) {
        problem.dataCount = std::min(count(), first - 1);
      } else {
        for (int r = last + 1; r <= count(); ++r) row(first + r - last - 1) = row(r);
        problem.dataCount -= last - first + 1;
      }
    }
    if (count() < 1) {
      problem.dataCount = 1;
      row(1) = {};
    }
    const int target = std::clamp(first - 1, 1, count());
    view.dataTop = std::clamp(first - 8, 0, target - 1);
    view.dataRow = target - view.dataTop;
    clearRows(kFirstListRow, 25);
    problem.blockFirst = 1;
    problem.blockLast = MAX_DATA_PAIRS;
    drawList();
  }

  // ^G: the row typed is shown on the first line; Esc leaves the window where it was.
  void goToRow() {
    screen::NumberField field;
    field.leaveKeys = screen::kEscOnly;
    field.replaceFirst = true;
    field.editAttr = 15;
    field.doneAttr = 15;
    field.column = 66;
    field.row = kFirstListRow;
    field.width = 5;
    platform::Key end;
    const std::int16_t number =
        screen::readInt(static_cast<std::int16_t>(current()), 1, static_cast<std::int16_t>(count()),
                        field, problem.insertMode, end);
    if (end != key::Esc) {
      view.dataTop = number - 1;
      view.dataRow = 1;
    }
    clearRows(kFirstListRow, 25);
    drawList();
  }

  // ---- The box of ^F and ^R ----

  void openBox(std::string_view title) {
    screen::drawBox(title, true, 2, kBoxAttr, kBoxColumn, kBoxRow, kBoxWidth, kBoxHeight);
    screen::setColour(kBoxAttr);
    screen::writeAt(" Data will overwrite existing data, starting", 1, 2);
    screen::writeAt(" from current row [" + std::to_string(current()) + "]. <Esc> to cancel.", 1,
                    3);
  }

  void closeBox() {
    clearRows(kFirstListRow, 25);
    drawList();
  }

  // The "--->" prompt: reads a key, upper-cased, and echoes it.
  static char readChoice(int row) {
    screen::gotoXY(1, row);
    screen::writeText("--->");
    const char choice = upperCase(static_cast<char>(screen::readKey().ch));
    if (choice >= ' ') screen::writeChar(choice);
    return choice;
  }

  // A number field of the box after its label; false when Esc ended it.
  static bool readBoxNumber(int column, int row, std::string_view label, Real& value) {
    screen::gotoXY(column, row);
    screen::writeText(label);
    screen::NumberField field = numberField(0, 0, kCellWidth, kBoxAttr, kBoxAttr);
    field.leaveKeys = screen::kEscOnly;
    return editNumber(value, field) != key::Esc;
  }

  // Stores value into the chosen column of row number, the table growing to it.
  static void store(int number, bool xColumn, Real value) {
    growTo(number);
    (xColumn ? row(number).x : row(number).y) = value;
  }

  // ^F: an arithmetic sequence into one column from the current row on, up to the final value
  // (or row 1999). Values are start + i * step, so that no rounding piles up, and one that
  // misses the final value by rounding only is the final value. With 0 steps only the start
  // value is written.
  void fillColumn() {
    openBox(" Fill a column with data ");
    screen::writeAt("A. Left column : " + variableName(), 5, 5);
    screen::writeAt("B. Right   \"   : f(" + variableName() + ")", 5, 6);
    const char choice = readChoice(7);
    Real start = 0;
    if ((choice == 'A' || choice == 'B') && readBoxNumber(5, 8, "Starting value = ", start)) {
      Real final = start;
      Real steps = 1;
      if (readBoxNumber(8, 9, "Final value = ", final) &&
          readBoxNumber(8, 10, "No of steps = ", steps))
        fill(choice == 'A', start, final, steps);
    }
    closeBox();
  }

  void fill(bool xColumn, Real start, Real final, Real steps) {
    int r = current();
    if (steps == 0) {
      store(r, xColumn, start);
      return;
    }
    const Real step = (final - start) / std::abs(steps);
    const Real slack = std::abs(step) * 1e-9;
    for (int i = 0; r < MAX_DATA_PAIRS || i == 0; ++i, ++r) {
      Real value = start + i * step;
      if ((step > 0 && value > final + slack) || (step < 0 && value < final - slack)) break;
      if (step != 0 && std::abs(value - final) <= slack) value = final;
      store(r, xColumn, value);
    }
  }

  // ^R: columns of numbers from a plain text file, from the current row on.
  void readTextFile() {
    openBox(" Read data from ASCII text file ");
    const std::string& v = variableName();
    screen::writeAt("A. Read " + v + " and f(" + v + ") from disk file", 5, 5);
    screen::writeAt("B. Read " + v + " only from disk file", 5, 6);
    screen::writeAt("C. Read f(" + v + ") only from disk file", 5, 7);
    const char choice = readChoice(8);
    if (choice == 'A' || choice == 'B' || choice == 'C') {
      const TextColumns columns = choice == 'A'   ? TextColumns::Both
                                  : choice == 'B' ? TextColumns::XOnly
                                                  : TextColumns::YOnly;
      readTextColumns(columns);
    }
    closeBox();
  }

  void readTextColumns(TextColumns columns) {
    screen::gotoXY(3, 9);
    screen::writeText("Filename: ");
    if (!chooseFileName(problem.textFilePattern, kFileFieldWidth)) return;
    const std::string name = problem.textFilePattern;
    // The name replaces the field, from the field's left mark to the box's edge.
    std::string shown = " " + screen::cutMarked(name, kBoxWidth - 13);
    shown.resize(kBoxWidth - 12, ' ');
    screen::setColour(kBoxAttr);
    screen::writeAt(shown, 13, 9);
    std::ifstream in;
    if (!openRegularFile(name, in)) {
      tell("Not found: " + name);
      return;
    }
    const files::TextDataRead read = readTextData(in, problem, current(), columns);
    if (read.readError)
      tell("Read error: " + name);
    else if (read.tableFull)
      tell("Table full: read up to row " + std::to_string(read.nextRow - 1) + ".");
  }

  // A line of the box's row 10, then a key.
  static void tell(const std::string& text) {
    screen::setColour(kBoxAttr);
    screen::writeAt(screen::cutMarked(text, kBoxWidth - 3), 3, 10);
    screen::gotoXY(3 + static_cast<int>(std::min<std::size_t>(text.size(), kBoxWidth - 3)), 10);
    screen::readKey();
  }

  // ---- The editing loop ----

  void showHelp() { help::contextHelp(help::kContextDataEditor); }
  void toXColumn() { view.dataColumn = 0; }
  void toYColumn() { view.dataColumn = 1; }

  // The view as it was left, brought inside a table that may have changed since.
  void keepViewValid() {
    view.dataTop = std::clamp(view.dataTop, 0, std::max(count() - 1, 0));
    view.dataRow = std::clamp(view.dataRow, 1, std::min(kListLines, count() - view.dataTop));
  }

  platform::Key editCell();
  void run();
};

// The keys of the editor. Each ends the cell (the value typed there counts) and then acts; the
// rows without an action go back to the main screen.
constexpr screen::KeyAction<void (DataEditor::*)()> kEditorKeys[] = {
    {key::Enter, &DataEditor::enter},
    {key::Tab, &DataEditor::insertRow},
    {ctrl('X'), &DataEditor::deleteRow},
    {ctrl('T'), &DataEditor::markTop},
    {ctrl('B'), &DataEditor::markBottom},
    {ctrl('Y'), &DataEditor::deleteBlock},
    {ctrl('G'), &DataEditor::goToRow},
    {ctrl('F'), &DataEditor::fillColumn},
    {ctrl('R'), &DataEditor::readTextFile},
    {key::F1, &DataEditor::showHelp},
    {key::CtrlLeft, &DataEditor::toXColumn},
    {key::CtrlRight, &DataEditor::toYColumn},
    {ctrl('Q'), nullptr},
    {ctrl('D'), nullptr},
};

// A cell ends on the editor's keys and on the moves through the list.
constexpr auto kCellLeaveKeys =
    screen::joinKeys(screen::keysOf(kEditorKeys), screen::keysOf(kListMoves));

platform::Key DataEditor::editCell() {
  screen::NumberField field =
      numberField(20 * view.dataColumn + 12, kFirstListRow + view.dataRow - 1, kCellWidth,
                  static_cast<std::uint8_t>(rowColour(current())));
  field.leaveKeys = kCellLeaveKeys;
  screen::setWindow(1, 1, 80, 25);
  return editNumber(view.dataColumn == 0 ? row(current()).x : row(current()).y, field);
}

void DataEditor::run() {
  if (count() < 1) {
    problem.dataCount = 1;
    row(1) = {};
  }
  keepViewValid();
  drawHeader();
  drawList();
  view.dataColumn = 0;
  while (actOnListKey(*this, kEditorKeys, editCell())) {
  }
}

}  // namespace

void dataEditor() {
  DataEditor editor;
  editor.run();
  redrawMainScreen();
}

}  // namespace vexa::work
