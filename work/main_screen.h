// vexa's main screen: menu, settings panel, function label, the ten function lines and the
// message row. The work screens draw it again when they return.
#pragma once

#include <string_view>

namespace vexa::work {

// Screen rows of the main screen's regions.
constexpr int kMessageRow = 11;
constexpr int kLabelRow = 13;
constexpr int kFirstLineRow = 14;  // function line k is on row 13 + k
constexpr int kLastLineRow = 23;

// Names of the settings as the panel shows them: the output destination (1 screen, 2 printer,
// 3 disk) and the number format kind (0 Natural, 1 Scientific, 2 Auto).
const char* destinationName(int destination);
const char* formatKindName(int kind);

// The function editor's position: column 1..80 and screen row 14..23 (function line = row - 13).
struct EditPos {
  int col = 1;
  int row = kFirstLineRow;
  int line() const { return row - 13; }
};

// What the main screen keeps between keys and draws; start-up resets it with resetMainScreen.
struct MainScreenState {
  int shownLine = 1;  // the line number last written on the status row
  // Where the function editor is; a command may move it (a failed compile to its error, a data
  // file read to the start of the function), and the command loop edits from there.
  EditPos editor;
  bool bannerShown = true;  // the start banner on the message row is still visible
  char findChar = 0;        // the character of the last ^F
  bool findRepeat = false;  // typing findChar again repeats the search
};

extern MainScreenState mainScreen;

void resetMainScreen();

// Clears the screen and draws everything but the function lines; ends in colour 3 with row 14
// cleared.
void drawMainScreen();
// The setting values, then the line number, "F1=Help" and the insert mode on row 13.
void drawSettings();
// "f(" + independent variable + ") =" on row 13.
void drawFunctionLabel();
// Function lines first..last (1..10) on rows 14..23, each cleared to the end of its row.
void drawFunctionLines(int first = 1, int last = 10);
// Flips the shared insert mode and shows it on row 13.
void toggleInsert();
// Writes line on the status row when it differs from shownLine.
void showLineNumber(int line);
// The whole main screen as a work screen leaves it: drawMainScreen and drawFunctionLines.
void redrawMainScreen();

// Clears the message row from column on and restores colour 3; another row may stand in for it.
void clearMessageRow(int column = 1, int row = kMessageRow);
// Writes message at column 1 of the message row (or column, row) in colour 14, then
// "    Any key... ", waits for a key (an extended key is read whole), clears the row from that
// column on and leaves colour 3. Positions are those of the main screen, whose window is the
// whole screen.
void showMessage(std::string_view message, int column = 1, int row = kMessageRow);

}  // namespace vexa::work
