// A table of columns from a text file, as measuring programs and spreadsheets write them: the
// data of a fit given on the command line. Blanks, tabs, commas or semicolons separate the
// fields (one separator per file, found on its first line); quoted fields are read as CSV
// readers read them; lines starting with '#' and blank lines are skipped, and so is a UTF-8
// byte-order mark before the first line; a first line that is not numbers names the columns.
// The rows may be many more than the data table's 2000: the file is read as a stream, and the
// rows are held once.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "fit/problem.h"

namespace vexa::files {

// The columns the rows take, each a 1-based number ("2") or a name of the header line.
struct ColumnChoice {
  std::string x = "1";
  std::string y = "2";
  std::string sigma;  // the standard deviation of each y; empty: the rows have none
};

// True when text is a column number (digits only, 1 or more) or a name (anything else not empty).
bool isColumnNumber(const std::string& text);

// More rows than this are refused: row numbers are ints throughout the fit.
constexpr std::int64_t kMaxColumnRows = 1'000'000'000;
// A line longer than this is refused rather than held (a file without line ends, a device).
constexpr std::size_t kMaxColumnLineLength = 1u << 20;

struct ColumnDataRead {
  bool ok = false;
  std::string message;             // when not ok: what is wrong, naming the line and the column
  std::int64_t line = 0;           // the line of the fault (from 1); 0 when it is no line's
  int rows = 0;                    // the data rows read
  std::vector<std::string> names;  // the names of the header line; empty when it has none
  bool readFailed = false;         // the input could not be read to its end (message says where)
};

// Reads the chosen columns of every data line of in into p: rows 1..n of p.data (the table
// keeps at least MAX_DATA_PAIRS rows, the ones after n zero), dataCount n, the fitting block
// all n rows, and with a sigma column p.sigma rows 1..n (else p.sigma empty). A field of a
// chosen column that is not a finite number, a sigma that is not above 0, a line without a
// chosen column, a name no header holds or no data row at all is a fault: ok is false, the
// message says which line and column, and p's data are left as they were.
ColumnDataRead readColumnData(std::istream& in, const ColumnChoice& choice, fit::Problem& p);

}  // namespace vexa::files
