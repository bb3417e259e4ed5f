// The data editor (^D): the full-screen table of data pairs (x, f(x)) with the block of rows a
// fit uses; rows are typed, inserted, deleted, filled with a sequence or read from a text file.
#pragma once

namespace vexa::work {

// Where the editor's window stands; kept between openings of the editor.
struct DataEditorView {
  int dataRow = 1;     // screen line of the current row, 1..20
  int dataTop = 0;     // rows scrolled off above the window; the current row is dataTop + dataRow
  int dataColumn = 0;  // 0 the x column, 1 the f(x) column
};

extern DataEditorView dataView;

// Back to the first row of the table (start-up, and after a data file was read).
void resetDataEditorView();

// Runs the editor on the program's problem until ^Q or ^D, then redraws the main screen.
void dataEditor();

}  // namespace vexa::work
