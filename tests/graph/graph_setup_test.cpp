// The Graph Setup screen, driven with keys on the headless device.
#include "graph/graph_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/headless_device.h"
#include "platform/keys.h"
#include "plot/graph_settings.h"
#include "plot/printer_description.h"
#include "screen/console.h"
#include "tests/support/key_script.h"
#include "tests/support/screen_text.h"
#include "tests/support/scripted_console.h"

namespace vexa::graph {
namespace {

using namespace plot;  // the settings the screen edits

using testing::attrAt;
using testing::cursorAt;
using testing::CursorPos;
using testing::rowText;
using testing::screenDump;

constexpr char kTopLeft = '\xC9', kHorizontal = '\xCD', kTopRight = '\xBB', kVertical = '\xBA',
               kBottomLeft = '\xC8', kBottomRight = '\xBC';
constexpr char kLeftMark = 27, kRightMark = 26;

// The box's interior is 76 columns from screen column 2 and 17 rows from screen row 7.
constexpr int kInnerWidth = 76;
int screenColumn(int windowColumn) { return windowColumn + 1; }
int screenRow(int windowRow) { return windowRow + 6; }

// Where the cursor stands while field n (1..23) is edited: on its value's first character.
CursorPos fieldCursor(int n) {
  const int rows[] = {1, 3, 4, 5, 6};
  if (n <= 5) return {screenColumn(27), screenRow(rows[n - 1])};
  const int column = n < 15 ? 32 : 50;
  return {screenColumn(column), screenRow(9 + (n - 6) % 9)};
}

// One interior row: texts at window columns in a blank row, framed by the vertical lines.
std::string framedRow(std::vector<std::pair<int, std::string>> texts) {
  std::string inner(kInnerWidth, ' ');
  for (const auto& [column, text] : texts) inner.replace(column - 1, text.size(), text);
  return kVertical + inner + kVertical;
}

class GraphSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    printerDescription = PrinterDescription{};
    setGraphDefaults(graphSettings, printerDescription);
    resetGraphSettings(graphSettings);
  }

  // Runs the screen on a script that leaves it.
  platform::Key run(std::string_view script, int colours = 16) {
    device_ = &testing::attachScript(script, colours);
    return editGraphSettings(options, insertMode);
  }

  // Runs the screen on a script that does not leave it; the screen as shown while it waits for
  // the next key.
  const platform::ScreenBuffer& open(std::string_view script, int colours = 16) {
    device_ = &testing::attachScript(script, colours);
    EXPECT_THROW(editGraphSettings(options, insertMode), platform::ScriptEnded);
    return device_->shown();
  }

  // What the graph menu passes: ^G ^P ^Q, F1, cyan labels.
  static constexpr platform::Key kMenuKeys[] = {platform::ctrl('G'), platform::ctrl('P'),
                                                platform::ctrl('Q'), platform::key::F1};
  GraphSetupOptions options{kMenuKeys, 3, {core::RealKind::Auto, 4}, 0x30, 0x07};
  bool insertMode = true;
  platform::HeadlessDevice* device_ = nullptr;
};

TEST_F(GraphSetupTest, OpensWithEveryLabelAndValueInPlace) {
  const platform::ScreenBuffer& shown = open("");
  const std::string title = " Graph Setup ";
  const std::vector<std::string> expected = {
      kTopLeft + std::string(31, kHorizontal) + title + std::string(32, kHorizontal) + kTopRight,
      framedRow({{6, "Printer resolution : "}, {27, "High  "}}),
      framedRow({}),
      framedRow({{11, "Graph heading : "}}),
      framedRow({{10, "x-axis heading : "}}),
      framedRow({{10, "y-axis heading : "}}),
      framedRow({{7, "Symbol size (1-9) : "}, {27, "5"}}),
      framedRow({{32, "x-axis            y-axis"}}),
      framedRow({{31, "--------          --------"}}),
      framedRow({{5, "Axis length, inches : "}, {32, "6.5"}, {50, "5"}}),
      framedRow({{11, "Minimum value : "}, {32, "0"}, {50, "0"}}),
      framedRow({{11, "Maximum value : "}, {32, "0"}, {50, "0"}}),
      framedRow({{10, "Decimal places : "}, {32, "2"}, {50, "2"}}),
      framedRow({{9, "Major divisions : "}, {32, "10"}, {50, "10"}}),
      framedRow({{9, "Minor divisions : "}, {32, "1"}, {50, "1"}}),
      framedRow({{11, "Number format : "}, {32, "Auto      "}, {50, "Auto      "}}),
      framedRow({{8, "Log/Linear scale : "}, {32, "Linear"}, {50, "Linear"}}),
      framedRow({{12, "Grid on axes : "}, {32, "None "}, {50, "None "}}),
      kBottomLeft + std::string(kInnerWidth, kHorizontal) + kBottomRight,
  };
  for (int row = 6; row <= 24; ++row)
    EXPECT_EQ(rowText(shown, row, 1, 78), expected[static_cast<std::size_t>(row - 6)])
        << "row " << row << "\n"
        << screenDump(shown);
  EXPECT_EQ(testing::rowTrimmed(shown, 5), "");  // the menu's rows are not touched
  EXPECT_EQ(testing::rowTrimmed(shown, 25), "");

  // Frame and labels in the label colour, values in the normal attribute; the cursor waits on
  // the first field, which is not highlighted.
  EXPECT_EQ(attrAt(shown, 1, 6), 3);
  EXPECT_EQ(attrAt(shown, 78, 24), 3);
  EXPECT_EQ(attrAt(shown, screenColumn(6), screenRow(1)), 3);
  EXPECT_EQ(attrAt(shown, screenColumn(27), screenRow(1)), 0x07);
  EXPECT_EQ(attrAt(shown, screenColumn(27), screenRow(3)), 0x07);
  EXPECT_EQ(attrAt(shown, screenColumn(50), screenRow(9)), 0x07);
  EXPECT_EQ(cursorAt(shown), fieldCursor(1));
}

TEST_F(GraphSetupTest, ShowsTheRecordInTheProgramsFormat) {
  graphSettings.resolution = kLow;
  graphSettings.heading = std::string(60, 'h');
  graphSettings.xHeading = "time";
  graphSettings.symbolSize = 7;
  graphSettings.x.minimum = -1.5;
  graphSettings.x.maximum = 1234567;
  graphSettings.x.majorDivisions = 8;
  graphSettings.y.scale = kLogarithmic;
  graphSettings.y.grid = 7;  // beyond the list, as a data file may hold it
  options.realFormat = {core::RealKind::Scientific, 2};
  const platform::ScreenBuffer& shown = open("");
  auto at = [&](int column, int row, std::size_t length) {
    return rowText(shown, screenRow(row), screenColumn(column),
                   screenColumn(column) + static_cast<int>(length) - 1);
  };
  EXPECT_EQ(at(27, 1, 6), "Low   ");
  // A heading longer than its 48 columns shows its start and the mark for more on the right.
  EXPECT_EQ(at(26, 3, 50), ' ' + std::string(48, 'h') + kRightMark);
  EXPECT_EQ(at(27, 4, 5), "time ");
  EXPECT_EQ(at(27, 6, 2), "7 ");
  EXPECT_EQ(at(32, 10, 5), "-1.5 ");
  EXPECT_EQ(at(32, 11, 7), "1.23e6 ");
  EXPECT_EQ(at(32, 13, 3), "8  ");
  EXPECT_EQ(at(50, 16, 6), "Log   ");
  EXPECT_EQ(at(50, 17, 5), "7    ");

  // Enter on the unknown grid value starts the cycle again.
  run("{Up}{Enter}{^Q}");
  EXPECT_EQ(graphSettings.y.grid, kNoGrid);
  EXPECT_EQ(rowText(screen::screen(), screenRow(17), screenColumn(50), screenColumn(54)), "None ");
}

TEST_F(GraphSetupTest, MonochromeLabelsAreNormalText) {
  const platform::ScreenBuffer& shown = open("", 2);
  EXPECT_EQ(attrAt(shown, 1, 6), 0x07);
  EXPECT_EQ(attrAt(shown, screenColumn(6), screenRow(1)), 0x07);
}

TEST_F(GraphSetupTest, NavigationKeysMoveBetweenFields) {
  struct Case {
    const char* script;
    int field;
  };
  const Case cases[] = {
      {"", 1},
      {"{Down}", 2},
      {"{Up}", 23},             // from the first field to the last
      {"{Down*23}", 1},         // and back after it
      {"{Down*13}{Down}", 15},  // Down on the x grid: the y length
      {"{Down*14}{Up}", 5},     // Up on the y length: the symbol size
      {"{Down*16}{Up}", 16},    // elsewhere in the y column: the row above
      {"{Down*5}{Up}", 5},      // and in the x column
      {"{Down*5}{Ctrl-Right}", 15},
      {"{Down*13}{Ctrl-Right}", 23},
      {"{Down*14}{Ctrl-Left}", 6},
      {"{Up}{Ctrl-Left}", 14},        // from a cycle field too
      {"{Down*14}{Ctrl-Right}", 15},  // no column to the right of y
      {"{Down*5}{Ctrl-Left}", 6},     // nor to the left of x
      {"{Down*4}{Ctrl-Right}", 5},    // nor beside the symbol size
      {"{Ctrl-Right}", 1},
      {"{End}", 23},
      {"{Down*11}{Home}", 1},      // Home and End move the pointer from a cycle field,
      {"{Down}{Home}", 2},         // but stay inside a text line
      {"{Down*5}{End}{Home}", 6},  // and a number
      {"{Down}{Ctrl-End}", 23},
      {"{Down*6}{Ctrl-Home}", 1},
      {"{Down}{Enter}", 3},    // Enter moves on from a text field,
      {"{Down*4}{Enter}", 6},  // an integer field
      {"{Down*5}{Enter}", 7},  // and a real field,
      {"{Enter}", 1},          // but steps a cycle field and stays,
      {"{Up}{Enter}", 23},     // on the last field as well
      {"{Esc}", 1},
      {"{Down*5}{Esc}", 6},
      {"x{F2}{PgDn}", 1},  // other keys are ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(cursorAt(open(c.script)), fieldCursor(c.field));
  }
}

TEST_F(GraphSetupTest, EnterStepsACycleField) {
  struct Case {
    const char* script;
    const std::uint8_t* value;
    int expected;
    int column, row;
    const char* name;
  };
  const GraphSettings& s = graphSettings;
  const Case cases[] = {
      {"{Enter}", &s.resolution, kMedium, 27, 1, "Medium"},
      {"{Enter*2}", &s.resolution, kLow, 27, 1, "Low   "},
      {"{Enter*3}", &s.resolution, kHigh, 27, 1, "High  "},
      {"{Down*11}{Enter}", &s.x.numberFormat, 0, 32, 15, "Natural   "},
      {"{Down*11}{Enter*2}", &s.x.numberFormat, 1, 32, 15, "Scientific"},
      {"{Down*11}{Enter*3}", &s.x.numberFormat, 2, 32, 15, "Auto      "},
      {"{Down*21}{Enter}", &s.y.scale, kLogarithmic, 50, 16, "Log   "},
      {"{Down*21}{Enter*2}", &s.y.scale, kLinear, 50, 16, "Linear"},
      {"{Down*13}{Enter}", &s.x.grid, kMajorGrid, 32, 17, "Major"},
      {"{Up}{Enter*2}", &s.y.grid, kMinorGrid, 50, 17, "Minor"},
      {"{Up}{Enter*3}", &s.y.grid, kNoGrid, 50, 17, "None "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    SetUp();
    run(std::string(c.script) + "{^Q}");
    EXPECT_EQ(*c.value, c.expected);
    const std::string name = c.name;
    const int column = screenColumn(c.column);
    EXPECT_EQ(rowText(screen::screen(), screenRow(c.row), column,
                      column + static_cast<int>(name.size()) - 1),
              name);
  }
  // Enter on the last field never reaches the first.
  run("{Up}{Enter*2}{^Q}");
  EXPECT_EQ(graphSettings.resolution, kHigh);
}

TEST_F(GraphSetupTest, NumbersAreClampedToTheirLimits) {
  struct RealCase {
    const char* script;
    const Real* value;
    Real expected;
  };
  const GraphSettings& s = graphSettings;
  const RealCase reals[] = {
      {"{Down*5}0.5", &s.x.length, 1.0},     {"{Down*5}20", &s.x.length, 6.5},
      {"{Down*5}3.25", &s.x.length, 3.25},   {"{Down*14}0.5", &s.y.length, 1.0},
      {"{Down*14}20", &s.y.length, 5.0},     {"{Down*6}-1e30", &s.x.minimum, -1e30},  // no limits
      {"{Down*16}1e30", &s.y.maximum, 1e30},
  };
  for (const RealCase& c : reals) {
    SCOPED_TRACE(c.script);
    SetUp();
    run(std::string(c.script) + "{^Q}");
    EXPECT_DOUBLE_EQ(*c.value, c.expected);
  }
  struct IntCase {
    const char* script;
    const std::uint8_t* value;
    int expected;
  };
  const IntCase integers[] = {
      {"{Down*4}0", &s.symbolSize, 1},          {"{Down*4}12", &s.symbolSize, 9},
      {"{Down*4}3", &s.symbolSize, 3},          {"{Down*8}12", &s.x.decimals, 9},
      {"{Down*8}0", &s.x.decimals, 0},          {"{Down*9}0", &s.x.majorDivisions, 1},
      {"{Down*18}0", &s.y.majorDivisions, 1},   {"{Down*10}0", &s.x.minorDivisions, 0},
      {"{Down*19}99", &s.y.minorDivisions, 99}, {"{Down*17}-5", &s.y.decimals, 0},
  };
  for (const IntCase& c : integers) {
    SCOPED_TRACE(c.script);
    SetUp();
    run(std::string(c.script) + "{^Q}");
    EXPECT_EQ(*c.value, c.expected);
  }
}

TEST_F(GraphSetupTest, ClampedNumbersAreShownAsStored) {
  run("{Down*5}20{Down}{Down*8}0.5{Up}0{^Q}");
  const platform::ScreenBuffer& shown = screen::screen();
  EXPECT_EQ(rowText(shown, screenRow(9), screenColumn(32), screenColumn(35)), "6.5 ");
  EXPECT_EQ(rowText(shown, screenRow(9), screenColumn(50), screenColumn(52)), "1  ");
  EXPECT_EQ(graphSettings.y.length, 1.0);
  EXPECT_EQ(rowText(shown, screenRow(6), screenColumn(27), screenColumn(28)), "1 ");
  EXPECT_EQ(graphSettings.symbolSize, 1);
}

TEST_F(GraphSetupTest, AxisLengthsFollowThePage) {
  printerDescription.pageWidth = 11;
  printerDescription.pageHeight = 1.5;  // too small for any axis: lengths stay at 1 inch
  run("{Down*5}20{Down*9}0.7{^Q}");
  EXPECT_EQ(graphSettings.x.length, 10);
  EXPECT_EQ(graphSettings.y.length, 1.0);
  run("{Down*14}3{^Q}");
  EXPECT_EQ(graphSettings.y.length, 1.0);
}

TEST_F(GraphSetupTest, OutOfRangeBytesAreOfferedAtTheirLimit) {
  graphSettings.x.majorDivisions = 150;  // three digits in a two-column field
  run("{Down*9}{Down}{^Q}");
  EXPECT_EQ(graphSettings.x.majorDivisions, 99);
}

TEST_F(GraphSetupTest, HeadingsAreEditedAsLines) {
  graphSettings.heading = "old heading";
  run("{Down}new{^Q}");  // the first character typed replaces the old text
  EXPECT_EQ(graphSettings.heading, "new");

  run("{Down}ab cd{Ctrl-Left}x{Home}y{End}z{^Q}");  // the line keys stay in the line
  EXPECT_EQ(graphSettings.heading, "yab xcdz");

  run("{Down*2}Time (s){Enter}Data,  f(t){^G}");
  EXPECT_EQ(graphSettings.xHeading, "Time (s)");
  EXPECT_EQ(graphSettings.yHeading, "Data,  f(t)");
  EXPECT_EQ(graphSettings.heading, "yab xcdz");
}

TEST_F(GraphSetupTest, AHeadingNeverExceedsEightyCharacters) {
  const std::string typed(100, 'a');
  run("{Down}" + typed + "{^Q}");
  EXPECT_EQ(graphSettings.heading, std::string(80, 'a'));
  const platform::ScreenBuffer& shown = screen::screen();
  // The field shows the end of the text, marked on the left.
  EXPECT_EQ(rowText(shown, screenRow(3), screenColumn(26), screenColumn(75)),
            kLeftMark + std::string(48, 'a') + ' ');

  run("{Down}{End}bbb{Ins}ccc{^Q}");  // full, in Insert and in Typeover
  EXPECT_EQ(graphSettings.heading.size(), 80u);
  EXPECT_FALSE(insertMode);

  // A longer heading from elsewhere is cut when the screen shows it, so that Esc cannot bring
  // the longer text back.
  graphSettings.xHeading = std::string(90, 'x');
  run("{Down*2}{Esc}{^Q}");
  EXPECT_EQ(graphSettings.xHeading, std::string(80, 'x'));
}

TEST_F(GraphSetupTest, OnlyTheCallersKeysLeave) {
  struct Case {
    const char* script;
    platform::Key key;
  };
  const Case cases[] = {
      {"{F1}", platform::key::F1},           {"{^G}", platform::ctrl('G')},
      {"{Down}{^P}", platform::ctrl('P')},   {"{Down}{F1}", platform::key::F1},
      {"{Down*4}{^G}", platform::ctrl('G')}, {"{Down*5}{F1}", platform::key::F1},
      {"{Down*5}{^Q}", platform::ctrl('Q')}, {"{Esc}{Down}{Esc}{^Q}", platform::ctrl('Q')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    screen::setWindow(10, 10, 20, 20);
    EXPECT_EQ(run(c.script), c.key);
    const screen::Window window = screen::currentWindow();
    EXPECT_EQ(std::vector<int>({window.left, window.top, window.right, window.bottom}),
              std::vector<int>({1, 1, 80, 25}));
  }
  EXPECT_EQ(cursorAt(open("{Esc}")), fieldCursor(1));  // Esc alone does not leave

  // Keys the caller did not name keep their meaning in the fields: ^G deletes.
  constexpr platform::Key kQuitOnly[] = {platform::ctrl('Q')};
  options.leaveKeys = kQuitOnly;
  run("{Down}ab{Home}{^G}{F1}{^Q}");
  EXPECT_EQ(graphSettings.heading, "b");
}

TEST_F(GraphSetupTest, ValuesAreStoredAsEachFieldIsLeft) {
  run("{Down*6}3{Down}4{Ctrl-Right}{Ctrl-Left}{F1}");
  EXPECT_EQ(graphSettings.x.minimum, 3);
  EXPECT_EQ(graphSettings.x.maximum, 4);
  // An edited field is shown in the normal attribute again.
  EXPECT_EQ(attrAt(screen::screen(), screenColumn(32), screenRow(10)), 0x07);
  const platform::ScreenBuffer& shown = open("{Down*6}");
  EXPECT_EQ(attrAt(shown, screenColumn(32), screenRow(10)), 0x30);  // the field being edited
}

}  // namespace
}  // namespace vexa::graph
