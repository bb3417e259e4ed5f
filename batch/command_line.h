// vexa's command line for a run without the screen: solving, tabulating or drawing a saved
// problem, or fitting a function to a file of columns. A command line that neither starts with one
// of these options nor holds a word starting with "--" starts the program on the screen, reading
// only its first argument ("/M").
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/real.h"
#include "core/real_format.h"

namespace vexa::batch {

// The most problems (or threads) --jobs takes.
constexpr int kMaxJobs = 1024;

enum class BatchAction : std::uint8_t { Solve, Table, Graph, Help, Version, Fit, FitLines };

// The rows of a fit given as numbers (a line of --fit-lines) rather than in a file: x, y and,
// when the rows have them, the standard deviations of y, all of the same length.
struct GivenRows {
  std::vector<Real> x, y, sigma;
};

// What a command line asks for. Settings left empty keep what the data file and the program's
// defaults give.
struct BatchOptions {
  BatchAction action = BatchAction::Help;
  std::string file;  // the data file to read (--solve, --table, --graph), or --fit's DATA
  // --solve: every data file named, in order, `file` first; more than one are solved at once,
  // each on its own, and their results written one after another.
  std::vector<std::string> files;
  // --jobs: how many problems (files of --solve, lines of --fit-lines) are worked on at once;
  // empty: the processors the process may use.
  std::optional<int> jobs;

  // One problem of --fit-lines, a fit made from a line: the line's number (from 1), the id it
  // gives as JSON text (empty: none), and its rows in place of DATA's. `file` names it in the
  // messages ("line 12").
  std::int64_t line = 0;
  std::string idJson;
  std::shared_ptr<const GivenRows> rows;

  // The fit of a function to columns of a text file (--fit FUNCTION DATA).
  std::string function;                      // its text as typed on the main screen
  std::string xColumn = "1", yColumn = "2";  // a column number from 1, or a header's name
  std::string sigmaColumn;                   // the same; empty: the rows have no sigma
  std::string variable = "x";                // the independent variable's name in the function
  std::vector<std::pair<std::string, Real>> startValues;  // --set, in the order given
  std::vector<std::string> fixed;                         // --fix: constants held at their values
  bool relative = false;       // the normalised fit (type 0), not the absolute one
  bool absoluteSigma = false;  // the sigmas are the data's own: no rescaling

  // The search (--solve).
  std::optional<std::int32_t> maxIter;
  std::optional<int> tolDigit;
  std::optional<int> fitType;
  std::optional<Real> start;
  std::optional<Real> target;
  std::optional<Real> rangeMin, rangeMax;
  std::string savePath;  // empty: nothing saved
  bool json = false;
  bool refine = false;  // polish the fit after the search and add the uncertainties

  // How numbers are listed (--solve, --table).
  std::optional<int> decimals;
  std::optional<core::RealKind> format;

  // The table (--table FILE FROM TO STEPS).
  Real tableFrom = 0, tableTo = 0, tableSteps = 0;

  // The graph (--graph FILE [OUT.png] [--print OUT.prn] [--display NAME]), or with --solve and
  // --fit the graph of the result (--graph OUT.png, --print OUT.prn).
  std::string picturePath;  // a PNG file, or by its extension an SVG or a PDF file
  std::string printPath;
  std::string display;            // as VEXA_DISPLAY names it; empty: the program's choice
  bool screenBackground = false;  // --background black: an SVG or PDF in the screen's colours
};

// True when args (without the program's name) are no command line of the screen: they start
// with one of the options of a run without the screen, or hold a word starting with "--" (an
// option out of place, or one vexa does not have, which parseBatchCommandLine reports before
// anything opens the terminal). Any other command line starts vexa on the screen.
bool isBatchCommandLine(const std::vector<std::string>& args);

// Reads a batch command line into options. False with a message in error when it cannot be
// run: an unknown option (with the option it most likely meant on a second line, when one is
// close), a missing or unusable value, no or more than one action, an option the action does
// not use, a word that is no option.
bool parseBatchCommandLine(const std::vector<std::string>& args, BatchOptions& options,
                           std::string& error);

// What standard error shows for a command line parseBatchCommandLine refused with error: each
// line after "vexa: ", and a pointer to --help when the message has none.
std::string usageErrorText(const std::string& error);

// The text of --help.
std::string usageText();

// Every option of the table, each long name followed by its single-dash spellings, in the
// table's order: what the shell's completion offers.
std::vector<std::string_view> optionNames();

// The words an option takes as its value when they are a fixed set (--format, --display,
// --background); empty for the others.
std::vector<std::string_view> optionWords(std::string_view option);

}  // namespace vexa::batch
