// Drawing the main screen and its message row.
#include "work/main_screen.h"

#include <string>

#include "fit/problem.h"
#include "screen/console.h"

namespace vexa::work {

using fit::problem;

// Paints the main screen from the shared problem and mainScreen, and runs its message row. A full
// repaint goes through redrawMainScreen: drawMainScreen clears the window and lays out frame,
// menu, settings and label, then drawFunctionLines adds the function text. The smaller functions
// repaint one part in place, so they rely on that layout already being on the screen.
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
// Padded to one length, so a shorter name wipes out the longer one it is written over.
constexpr const char* kDestinationNames[] = {"screen ", "printer", "disk   "};
constexpr const char* kKindNames[] = {"Natural  ", "Scientific", "Auto Sc.  "};

// Writes " " + name at column 28 of row and clears the rest; a name longer than the row is cut
// and ends in '»' so the cut shows.
void writeFileField(int row, const std::string& name) {
  // Columns 28 to 80 give 53 characters; the leading blank takes one, so a name of up to 52 fits
  // uncut.
  screen::writeRowFrom(screen::cutMarked(" " + name, 80 - 28 + 1), 28, row);
}

// 0..2 for any n, so that a setting read from elsewhere can never index outside a table of three.
int nameIndex(int n) { return ((n % 3) + 3) % 3; }

const char* insertModeText() { return problem.insertMode ? "Insert   " : "Typeover"; }

}  // namespace

const char* destinationName(int destination) {
  // Destinations count from 1: 1 gives "screen ", 3 gives "disk   ", and a stray 0 becomes index
  // -1, which wraps to 2, "disk   ".
  return kDestinationNames[nameIndex(destination - 1)];
}
const char* formatKindName(int kind) { return kKindNames[nameIndex(kind)]; }

void drawMainScreen() {
  screen::setWindow(1, 1, 80, 25);
  screen::setColour(10);
  screen::clearWindow();
  screen::setColour(2);
  const std::string title = kTitle;
  screen::writeAt(title, 1, 1);
  screen::writeAt(std::string(title.size() + 1, kDoubleRule), 1, 2);
  screen::setColour(3);
  for (const Text& t : kMenu) screen::writeAt(t.text, t.col, t.row);
  screen::setColour(2);
  screen::writeAt(std::string(80, kDoubleRule), 1, 12);
  screen::writeAt("Line", 40, kLabelRow);
  screen::writeAt(std::string(80, kDoubleRule), 1, 24);
  drawSettings();
  drawFunctionLabel();
  screen::setColour(3);
  // Only the first function row is cleared here; the text itself is left to drawFunctionLines.
  screen::gotoXY(1, kFirstLineRow);
  screen::clearToEol();
}

void drawSettings() {
  screen::setColour(12);
  screen::writeAt(fit::fitTypeText(problem.fitType), 20, 3);
  screen::writeAt(destinationName(problem.outputDestination), 20, 4);
  // Blanks columns 20 to 26 first; otherwise going from 1000 to 50 would leave "50,0," behind.
  screen::writeAt("       ", 20, 5);
  screen::writeAt(std::to_string(problem.maxIter) + ",", 20, 5);
  screen::writeAt(std::string("1e-") + problem.tolDigit, 28, 5);
  screen::writeAt(std::to_string(problem.realFormat.decimals) + " dec places, " +
                      formatKindName(static_cast<int>(problem.realFormat.kind)),
                  20, 6);
  writeFileField(8, problem.dataFilePattern);
  writeFileField(9, problem.dataFileName);
  writeFileField(10, problem.outputFileName);
  screen::setColour(2);
  screen::writeAt(std::to_string(mainScreen.shownLine) + "  ", 45, kLabelRow);
  screen::writeAt("F1=Help", 55, kLabelRow);
  screen::writeAt(insertModeText(), 70, kLabelRow);
}

void drawFunctionLabel() {
  screen::setColour(2);
  screen::writeAt("f(" + problem.constants[fit::independentSlot].name + ") =            ", 1,
                  kLabelRow);
}

void drawFunctionLines(int first, int last) {
  screen::setColour(3);
  for (int k = first; k <= last; ++k) {
    screen::writeRowFrom(problem.functionLines[k - 1], 1, kLabelRow + k);
  }
}

void toggleInsert() {
  screen::setColour(2);
  problem.insertMode = !problem.insertMode;
  screen::writeAt(insertModeText(), 70, kLabelRow);
}

void showLineNumber(int line) {
  if (line == mainScreen.shownLine) return;
  mainScreen.shownLine = line;
  screen::setColour(2);
  screen::writeAt(std::to_string(line) + "  ", 45, kLabelRow);
}

// Paints nothing; the reset shows only after the next redraw.
void resetMainScreen() { mainScreen = MainScreenState{}; }

void redrawMainScreen() {
  drawMainScreen();
  drawFunctionLines();
}

void clearMessageRow(int column, int row) {
  screen::setColour(3);
  screen::gotoXY(column, row);
  screen::clearToEol();
}

// Waits for a key, discards it and then wipes the message, so a caller that also redraws must do
// so first. The message is not cut: from column 1, the 15 characters of the prompt leave 64 of 79
// for it.
void showMessage(std::string_view message, int column, int row) {
  screen::gotoXY(column, row);
  screen::setColour(14);
  screen::writeText(message);
  screen::writeText("    Any key... \b");
  screen::readKey();
  clearMessageRow(column, row);
}

}  // namespace vexa::work
