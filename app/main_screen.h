// vexa's main screen: menu, settings panel, function label and the ten function lines.
#pragma once

namespace vexa::app {

// Screen rows of the main screen's regions.
constexpr int MESSAGE_ROW = 11;
constexpr int LABEL_ROW = 13;
constexpr int FIRST_LINE_ROW = 14;  // function line k is on row 13 + k
constexpr int LAST_LINE_ROW = 23;

// Names of the settings as the panel shows them: the output destination (1 screen, 2 printer,
// 3 disk) and the number format kind (0 Natural, 1 Scientific, 2 Auto).
const char* destinationName(int destination);
const char* formatKindName(int kind);

// The line number last written on the status row.
extern int shownLine;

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
// Clears the message row and restores colour 3.
void clearMessageRow();

}  // namespace vexa::app
