// Plain text data for the data editor: one or two numbers at the start of each line, separated
// by blanks or a comma, read into the data table from a row on. Pure: tests, fuzz targets and
// the data editor all call it on a stream.
#pragma once

#include <istream>
#include <optional>
#include <string_view>

#include "fit/problem.h"

namespace vexa::files {

// What a line's numbers become: both columns (choice A), x only (B) or f(x) only (C).
enum class TextColumns { Both, XOnly, YOnly };

struct TextValues {
  Real first = 0;
  Real second = 0;  // only with TextColumns::Both
};

// The numbers of one line: after leading blanks, a field up to the next blank or comma (tabs
// separate nothing), and with Both a second one the same way; the rest is ignored. Empty when
// a field needed is not a number: the line is then skipped.
std::optional<TextValues> parseTextDataLine(std::string_view line, TextColumns columns);

struct TextDataRead {
  int nextRow = 1;         // the row after the last one stored
  bool readError = false;  // the file could not be read to its end
  bool tableFull = false;  // a line of numbers was left unread: the table had no row for it
};

// Reads lines (each cut to 255 characters) into p's data from row `row` on, until the end of
// the input or until the next row would be row 2000, so row 2000 is never filled from a file.
// A row beyond dataCount starts as (0, 0); a row that exists keeps the column not read.
// dataCount grows to the last row stored. row is taken as 1 .. dataCount + 1.
TextDataRead readTextData(std::istream& in, fit::Problem& p, int row, TextColumns columns);

}  // namespace vexa::files
