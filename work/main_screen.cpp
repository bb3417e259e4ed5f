// Drawing the main screen and its message row.
#include "work/main_screen.h"

#include <string>

#include "fit/problem.h"
#include "screen/console.h"

namespace vexa::work {

using fit::problem;

MainScreenState mainScreen;

namespace {

constexpr char kDoubleRule = static_cast<char>(205);

struct Text {
  int col;
  int row;
  const char* text;
};

// The fixed texts of the menu, all in colour 3.
constexpr Text kMenu[] = {
    {50, 1, "^D = Edit function data"},     {50, 2, "^L = List current solution"},
    {1, 3, "^U   Type of Fit :"},           {50, 3, "^N = Solve"},
    {1, 4, "^O.    Output to :"},           {50, 4, "^G = Graph the results"},
    {1, 5, "^T. MaxIter, tol :"},           {50, 5, "^Y = Evaluate function"},
    {1, 6, "^A. Format Reals :"},           {50, 6, " ? = Assign values to const's"},
    {50, 7, "^Q = Quit.     F1,^P = Help"}, {1, 8, "^R.   Read from disk file :"},
    {1, 9, "^S.     Save to disk file :"},  {1, 10, "^K. Output disk file name :"},
};

constexpr const char* kTitle = " Vexa : Function Fitting and Solving";
constexpr const char* kDestinationNames[] = {"screen ", "printer", "disk   "};
constexpr const char* kKindNames[] = {"Natural  ", "Scientific", "Auto Sc.  "};

// Writes " " + name at column 28 of row and clears the rest; a name longer than the row is cut
// and ends in '»' so the cut shows.
void writeFileField(int row, const std::string& name) {
  ui::writeRowFrom(ui::cutMarked(" " + name, 80 - 28 + 1), 28, row);
}

// 0..2 for any n, so that a setting read from elsewhere can never index outside a table of three.
int nameIndex(int n) { return ((n % 3) + 3) % 3; }

const char* insertModeText() { return problem.insertMode ? "Insert   " : "Typeover"; }

}  // namespace

const char* destinationName(int destination) {
  return kDestinationNames[nameIndex(destination - 1)];
}
const char* formatKindName(int kind) { return kKindNames[nameIndex(kind)]; }

void drawMainScreen() {
  ui::setWindow(1, 1, 80, 25);
  ui::setColour(10);
  ui::clearWindow();
  ui::setColour(2);
  const std::string title = kTitle;
  ui::writeAt(title, 1, 1);
  ui::writeAt(std::string(title.size() + 1, kDoubleRule), 1, 2);
  ui::setColour(3);
  for (const Text& t : kMenu) ui::writeAt(t.text, t.col, t.row);
  ui::setColour(2);
  ui::writeAt(std::string(80, kDoubleRule), 1, 12);
  ui::writeAt("Line", 40, kLabelRow);
  ui::writeAt(std::string(80, kDoubleRule), 1, 24);
  drawSettings();
  drawFunctionLabel();
  ui::setColour(3);
  ui::gotoXY(1, kFirstLineRow);
  ui::clearToEol();
}

void drawSettings() {
  ui::setColour(12);
  ui::writeAt(fit::fitTypeText(problem.fitType), 20, 3);
  ui::writeAt(destinationName(problem.outputDestination), 20, 4);
  ui::writeAt("       ", 20, 5);
  ui::writeAt(std::to_string(problem.maxIter) + ",", 20, 5);
  ui::writeAt(std::string("1e-") + problem.tolDigit, 28, 5);
  ui::writeAt(std::to_string(problem.realFormat.decimals) + " dec places, " +
                  formatKindName(static_cast<int>(problem.realFormat.kind)),
              20, 6);
  writeFileField(8, problem.dataFilePattern);
  writeFileField(9, problem.dataFileName);
  writeFileField(10, problem.outputFileName);
  ui::setColour(2);
  ui::writeAt(std::to_string(mainScreen.shownLine) + "  ", 45, kLabelRow);
  ui::writeAt("F1=Help", 55, kLabelRow);
  ui::writeAt(insertModeText(), 70, kLabelRow);
}

void drawFunctionLabel() {
  ui::setColour(2);
  ui::writeAt("f(" + problem.constants[fit::independentSlot].name + ") =            ", 1,
              kLabelRow);
}

void drawFunctionLines(int first, int last) {
  ui::setColour(3);
  for (int k = first; k <= last; ++k) {
    ui::writeRowFrom(problem.functionLines[k - 1], 1, kLabelRow + k);
  }
}

void toggleInsert() {
  ui::setColour(2);
  problem.insertMode = !problem.insertMode;
  ui::writeAt(insertModeText(), 70, kLabelRow);
}

void showLineNumber(int line) {
  if (line == mainScreen.shownLine) return;
  mainScreen.shownLine = line;
  ui::setColour(2);
  ui::writeAt(std::to_string(line) + "  ", 45, kLabelRow);
}

void resetMainScreen() { mainScreen = MainScreenState{}; }

void redrawMainScreen() {
  drawMainScreen();
  drawFunctionLines();
}

void clearMessageRow(int column, int row) {
  ui::setColour(3);
  ui::gotoXY(column, row);
  ui::clearToEol();
}

void showMessage(std::string_view message, int column, int row) {
  ui::gotoXY(column, row);
  ui::setColour(14);
  ui::writeText(message);
  ui::writeText("    Any key... \b");
  ui::readKey();
  clearMessageRow(column, row);
}

}  // namespace vexa::work
