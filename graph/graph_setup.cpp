// The Graph Setup screen.
#include "graph/graph_setup.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "plot/graph_settings.h"
#include "plot/printer_description.h"
#include "screen/boxes.h"
#include "screen/console.h"
#include "screen/fields.h"
#include "screen/key_table.h"
#include "screen/line_edit.h"

namespace vexa::graph {

using plot::AxisSettings;
using plot::displayName;
using plot::GraphSettings;
using plot::kGridNames;
using plot::kMaxHeadingLength;
using plot::kNumberFormatNames;
using plot::kResolutionNames;
using plot::kScaleNames;
using plot::PrinterDescription;

namespace {

namespace key = platform::key;

// The box: inner area of 76 x 17 cells with its frame's top-left corner at column 1, row 6.
constexpr int kBoxColumn = 1;
constexpr int kBoxRow = 6;
constexpr int kBoxWidth = 76;
constexpr int kBoxHeight = 17;

constexpr int kFieldCount = 23;
constexpr int kFirstYField = 15;  // y length; fields 6..14 are the x axis, 15..23 the y axis
constexpr int kAxisFields = 9;
constexpr int kSymbolSizeField = 5;

constexpr int kTextColumn = 27;  // first character of the fields 1..5
constexpr int kXColumn = 32;     // first character of the x axis fields
constexpr int kYColumn = 50;     // and of the y axis fields
constexpr int kAxisFirstRow = 9;

constexpr int kHeadingWidth = 48;
constexpr int kRealWidth = 10;
constexpr int kIntWidth = 2;

// The 95 printable characters a heading may hold: blank to tilde.
const std::string& printableCharacters() {
  static const std::string chars = [] {
    std::string s;
    for (char c = ' '; c <= '~'; ++c) s += c;
    return s;
  }();
  return chars;
}

struct Label {
  int column;
  int row;
  std::string_view text;
};

constexpr Label kLabels[] = {
    {6, 1, "Printer resolution : "},       {11, 3, "Graph heading : "},
    {10, 4, "x-axis heading : "},          {10, 5, "y-axis heading : "},
    {7, 6, "Symbol size (1-9) : "},        {32, 7, "x-axis            y-axis"},
    {31, 8, "--------          --------"}, {5, 9, "Axis length, inches : "},
    {11, 10, "Minimum value : "},          {11, 11, "Maximum value : "},
    {10, 12, "Decimal places : "},         {9, 13, "Major divisions : "},
    {9, 14, "Minor divisions : "},         {11, 15, "Number format : "},
    {8, 16, "Log/Linear scale : "},        {12, 17, "Grid on axes : "},
};

enum class Kind { Cycle, Text, Integer, Real };

// One field of the screen: where its value stands (window column of the first character, row)
// and the member of the record it edits.
struct Field {
  Kind kind = Kind::Cycle;
  int column = 0;
  int row = 0;
  std::uint8_t* byte = nullptr;             // Cycle and Integer
  std::string* text = nullptr;              // Text
  Real* real = nullptr;                     // Real
  int minimum = 0, maximum = 0;             // Integer limits
  Real realMinimum = 0, realMaximum = 0;    // Real limits; both 0: none
  std::span<const std::string_view> names;  // Cycle
};

Field placed(Kind kind, int column, int row) {
  Field f;
  f.kind = kind;
  f.column = column;
  f.row = row;
  return f;
}

Field cycleField(std::uint8_t& value, std::span<const std::string_view> names, int column,
                 int row) {
  Field f = placed(Kind::Cycle, column, row);
  f.byte = &value;
  f.names = names;
  return f;
}

Field textField(std::string& text, int row) {
  Field f = placed(Kind::Text, kTextColumn, row);
  f.text = &text;
  return f;
}

Field integerField(std::uint8_t& value, int minimum, int maximum, int column, int row) {
  Field f = placed(Kind::Integer, column, row);
  f.byte = &value;
  f.minimum = minimum;
  f.maximum = maximum;
  return f;
}

Field realField(Real& value, Real minimum, Real maximum, int column, int row) {
  Field f = placed(Kind::Real, column, row);
  f.real = &value;
  f.realMinimum = minimum;
  f.realMaximum = maximum;
  return f;
}

// Field number (1..23) of the record. An axis is at most its page size less an inch, and at
// least an inch even on a page too small for that, so the limits never cross.
Field fieldAt(int number, GraphSettings& s, const PrinterDescription& page) {
  switch (number) {
    case 1: return cycleField(s.resolution, kResolutionNames, kTextColumn, 1);
    case 2: return textField(s.heading, 3);
    case 3: return textField(s.xHeading, 4);
    case 4: return textField(s.yHeading, 5);
    case 5: return integerField(s.symbolSize, 1, 9, kTextColumn, 6);
    default: break;
  }
  const bool isX = number < kFirstYField;
  AxisSettings& axis = isX ? s.x : s.y;
  const int column = isX ? kXColumn : kYColumn;
  const int index = (number - 6) % kAxisFields;
  const int row = kAxisFirstRow + index;
  const Real longest = std::max((isX ? page.pageWidth : page.pageHeight) - 1.0, 1.0);
  switch (index) {
    case 0: return realField(axis.length, 1.0, longest, column, row);
    case 1: return realField(axis.minimum, 0, 0, column, row);
    case 2: return realField(axis.maximum, 0, 0, column, row);
    case 3: return integerField(axis.decimals, 0, 9, column, row);
    case 4: return integerField(axis.majorDivisions, 1, 99, column, row);
    case 5: return integerField(axis.minorDivisions, 0, 99, column, row);
    case 6: return cycleField(axis.numberFormat, kNumberFormatNames, column, row);
    case 7: return cycleField(axis.scale, kScaleNames, column, row);
    default: return cycleField(axis.grid, kGridNames, column, row);
  }
}

// The moves of the field pointer.
int nextField(int number) { return number == kFieldCount ? 1 : number + 1; }
int previousField(int number) {
  if (number == 1) return kFieldCount;
  return number == kFirstYField ? kSymbolSizeField : number - 1;
}
int firstField(int) { return 1; }
int lastField(int) { return kFieldCount; }
int xAxisField(int number) { return number >= kFirstYField ? number - kAxisFields : number; }
int yAxisField(int number) {
  return number > kSymbolSizeField && number < kFirstYField ? number + kAxisFields : number;
}

// The fields a move leaves: a heading keeps Ctrl-Left and Ctrl-Right (its words) and Home and
// End (its ends), a number only Home and End; a choice has no cursor and leaves with every move.
enum class Leaves { EveryField, NumbersAndChoices, ChoicesOnly };

struct Move {
  int (*to)(int number);
  Leaves from;
};

constexpr screen::KeyAction<Move> kMoves[] = {
    {key::Down, {nextField, Leaves::EveryField}},
    {key::Up, {previousField, Leaves::EveryField}},
    {key::CtrlHome, {firstField, Leaves::EveryField}},
    {key::CtrlEnd, {lastField, Leaves::EveryField}},
    {key::CtrlLeft, {xAxisField, Leaves::NumbersAndChoices}},
    {key::CtrlRight, {yAxisField, Leaves::NumbersAndChoices}},
    {key::Home, {firstField, Leaves::ChoicesOnly}},
    {key::End, {lastField, Leaves::ChoicesOnly}},
};

// The next value of a cycle; a value outside the list starts it again.
std::uint8_t nextInCycle(std::uint8_t value, std::size_t count) {
  return value + 1u < count ? static_cast<std::uint8_t>(value + 1) : 0;
}

struct GraphSetup {
  const GraphSetupOptions& options;
  bool& insertMode;
  GraphSettings& settings;
  const PrinterDescription& page;
  int headingScroll = 1;  // the headings share their scroll position while the screen is open

  Field field(int number) const { return fieldAt(number, settings, page); }

  // The keys that leave a field of kind (a heading or a number): the caller's and the moves.
  std::vector<platform::Key> leaveKeys(Kind kind) const {
    const Leaves reach = kind == Kind::Text ? Leaves::EveryField : Leaves::NumbersAndChoices;
    std::vector<platform::Key> keys(options.leaveKeys.begin(), options.leaveKeys.end());
    for (const auto& move : kMoves)
      if (move.action.from <= reach) keys.push_back(move.key);
    return keys;
  }

  // The options of lineEdit for a heading; allowed empty only draws it.
  screen::LineEditOptions headingOptions(const Field& f, std::string_view allowed,
                                         std::span<const platform::Key> leave) const {
    screen::LineEditOptions o;
    o.allowed = allowed;
    o.leaveKeys = leave;
    o.column = f.column - 1;
    o.row = f.row;
    o.maxLength = kMaxHeadingLength;
    o.width = kHeadingWidth;
    o.replaceFirst = true;
    o.editAttr = options.editAttr;
    o.doneAttr = options.normalAttr;
    return o;
  }

  void showValue(const Field& f) {
    screen::setColour(options.normalAttr);
    switch (f.kind) {
      case Kind::Cycle: screen::writeAt(displayName(f.names, *f.byte), f.column, f.row); break;
      case Kind::Text: {
        // Drawing through the editor cuts a heading longer than 80 characters in the record.
        int cursor = 1;
        int scroll = 1;
        screen::lineEdit(*f.text, headingOptions(f, {}, {}), insertMode, cursor, scroll);
        break;
      }
      case Kind::Integer: screen::writeAt(std::to_string(*f.byte), f.column, f.row); break;
      case Kind::Real:
        screen::writeAt(core::formatReal(*f.real, 0, options.realFormat, true), f.column, f.row);
        break;
    }
  }

  void drawScreen() {
    screen::setColour(options.labelColour);
    screen::drawBox(" Graph Setup ", true, 2, screen::textAttr, kBoxColumn, kBoxRow, kBoxWidth,
                    kBoxHeight);
    for (const Label& label : kLabels) screen::writeAt(label.text, label.column, label.row);
    for (int number = 1; number <= kFieldCount; ++number) showValue(field(number));
  }

  // Enter steps the value on; any other key goes back for navigation.
  platform::Key editCycle(const Field& f) {
    for (;;) {
      screen::gotoXY(f.column, f.row);
      const platform::Key k = screen::readKey();
      if (k != key::Enter) return k;
      *f.byte = nextInCycle(*f.byte, f.names.size());
      showValue(f);
    }
  }

  platform::Key editText(const Field& f) {
    const std::vector<platform::Key> leave = leaveKeys(Kind::Text);
    int cursor = 1;
    return screen::lineEdit(*f.text, headingOptions(f, printableCharacters(), leave), insertMode,
                            cursor, headingScroll);
  }

  screen::NumberField numberField(const Field& f, int width,
                                  std::span<const platform::Key> leave) const {
    screen::NumberField nf;
    nf.leaveKeys = leave;
    nf.replaceFirst = true;
    nf.editAttr = options.editAttr;
    nf.doneAttr = options.normalAttr;
    nf.column = f.column - 1;
    nf.row = f.row;
    nf.width = width;
    return nf;
  }

  platform::Key editNumber(const Field& f) {
    const std::vector<platform::Key> leave = leaveKeys(f.kind);
    platform::Key end;
    if (f.kind == Kind::Real) {
      screen::readReal(*f.real, f.realMinimum, f.realMaximum, options.realFormat, true,
                       numberField(f, kRealWidth, leave), insertMode, end);
    } else {
      // A byte beyond the limits (from a data file) is offered at its nearer limit.
      const auto shown = static_cast<std::int16_t>(std::clamp<int>(*f.byte, f.minimum, f.maximum));
      const std::int16_t value = screen::readInt(shown, static_cast<std::int16_t>(f.minimum),
                                                 static_cast<std::int16_t>(f.maximum),
                                                 numberField(f, kIntWidth, leave), insertMode, end);
      *f.byte = static_cast<std::uint8_t>(value);
    }
    return end;
  }

  // Edits one field; Enter from a text or number field comes back as Down.
  platform::Key edit(const Field& f) {
    if (f.kind == Kind::Cycle) return editCycle(f);
    const platform::Key end = f.kind == Kind::Text ? editText(f) : editNumber(f);
    return end == key::Enter ? key::Down : end;
  }

  platform::Key run() {
    drawScreen();
    int number = 1;
    for (;;) {
      const platform::Key end = edit(field(number));
      if (screen::containsKey(options.leaveKeys, end)) return end;
      if (const auto* move = screen::findKey(kMoves, end)) number = move->action.to(number);
    }
  }
};

}  // namespace

platform::Key editGraphSettings(const GraphSetupOptions& options, bool& insertMode) {
  GraphSetup screen{options, insertMode, plot::graphSettings, plot::printerDescription};
  const platform::Key end = screen.run();
  screen::setWindow(1, 1, 80, 25);
  return end;
}

}  // namespace vexa::graph
