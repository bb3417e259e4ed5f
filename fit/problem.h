// The problem being worked on: function text, constants, data, type of fit and its settings.
// One instance (`problem`) lives for the whole run; engines take a Problem by reference.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/real.h"
#include "core/real_format.h"

namespace vexa::fit {

constexpr int FUNCTION_LINES = 10;       // lines of function text
constexpr int FUNCTION_LINE_WIDTH = 80;  // characters per function line
constexpr int MAX_CONSTANTS = 127;       // user constant slots 1..127
constexpr int MAX_DATA_PAIRS = 2000;     // data rows 1..2000
constexpr int MAX_FIT_VARIABLES = 10;    // marked constants one fit adjusts
constexpr int kMaxNameLength = 8;        // constant and variable names
constexpr int kMaxTextLength = 255;      // file names and patterns

constexpr int independentSlot = 0;  // slot holding the independent variable's name
constexpr int searchSlot = 128;     // slot of the search variable (fit types 2..4)

// The five things the solve command can do.
enum class FitType : std::uint8_t {
  NormalisedFit = 0,  // minimise the sum of squared relative errors
  AbsoluteFit = 1,    // minimise the sum of squared errors
  FindMinimum = 2,
  FindMaximum = 3,
  Solve = 4,  // drive f(x) to solveTarget
};
constexpr int kFitTypeCount = 5;

// The names the program gives the independent variable: a lower-case letter, then lower-case
// letters and digits.
constexpr bool isVariableCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
bool isVariableName(std::string_view name);

// Main-screen text of each fit type, always 28 characters.
const char* fitTypeText(FitType type);

struct Constant {
  std::string name;  // at most 8 characters; empty = free slot
  Real value = 0;
  char fitMark = ' ';  // '*' = adjusted by a fit
};

struct DataPair {
  Real x = 0;
  Real y = 0;  // the supplied value of f at x
};

struct Problem {
  Problem() = default;
  // At its start values, its table of rows in the memory of rows (resetProblem).
  explicit Problem(std::vector<DataPair>&& rows);

  std::array<std::string, FUNCTION_LINES> functionLines;  // f(x), each at most 80 characters
  std::array<Constant, MAX_CONSTANTS + 2> constants;  // 0 variable, 1..127 constants, 128 search
  std::array<int, MAX_CONSTANTS> constantOrder{};     // used slots by ascending name
  int constantCount = 0;                              // entries of constantOrder in use
  // Rows 1..2000; [0] unused. A fit from the command line may hold more (data.size() - 1).
  std::vector<DataPair> data = std::vector<DataPair>(MAX_DATA_PAIRS + 1);
  int dataCount = 0;  // rows 1..dataCount hold the user's data
  // The standard deviation of each row's y, rows 1..dataCount like data, each above 0; empty
  // when the rows have none (always, but for a fit from the command line with weights).
  std::vector<Real> sigma;
  int blockFirst = 1;              // first row of the fitting block
  int blockLast = MAX_DATA_PAIRS;  // last row of the fitting block
  FitType fitType = FitType::NormalisedFit;
  std::int32_t maxIter = 500;  // iteration limit of a search
  Real tol = 1e-4;             // convergence tolerance, always 10^-tolDigit
  char tolDigit = '4';
  Real searchMin = -1e10;  // range of the search variable
  Real searchMax = 1e10;
  Real solveTarget = 0;             // the value f must reach when solving
  std::array<Real, 3> solutionX{};  // x of the last minimum, maximum and solve runs
  // Whether solutionX of each holds where a search ended: false until one has run since the
  // problem was read, and after a run left before its search.
  std::array<bool, 3> solutionSearched{};
  core::RealFormat realFormat;  // format of every real shown or listed
  int outputDestination = 1;    // 1 screen, 2 printer, 3 disk
  std::string outputFileName = "vexa.out";
  std::string dataFilePattern = "*.fit";          // the read field (^R)
  std::string dataFileName = "*.fit";             // the save field (^S)
  std::string textFilePattern = "*.*";            // pattern for plain text data
  Real evalFrom = 0, evalTo = 1, evalSteps = 10;  // the evaluation table's range
  bool insertMode = true;  // Insert (true) or Typeover, shared by every editor
  std::string helpFilePath = "\\vexa\\vexa_s.hlp";
};

extern Problem problem;

// Sets every field of p to its start value.
void resetProblem(Problem& p);

// The tolerance digit d ('0'..'9' as a number 0..9): tolDigit := d, tol := 10^-d.
void setTolDigit(Problem& p, int digit);

// Constant-table upkeep after a compilation. usedSlots[k] tells whether the function just
// compiled refers to slot k (1..127); when clearUnused (the compilation succeeded) every other
// slot is freed. Then constantCount and constantOrder are rebuilt.
void rebuildConstantTable(Problem& p, const std::array<bool, MAX_CONSTANTS + 1>& usedSlots,
                          bool clearUnused);

// Slots of constantOrder whose fit mark is '*', in that order.
std::vector<int> markedConstants(const Problem& p);

// The fitting block: rows blockFirst .. min(blockLast, dataCount); empty when first > last.
// Rows outside the table (1..data.size() - 1) are never part of it.
struct RowRange {
  int first;
  int last;
  int count() const { return last >= first ? last - first + 1 : 0; }
};
RowRange fittingRows(const Problem& p);

// The standard deviations of the fitting block's rows, the first row's first; nullptr when the
// rows have none.
const Real* fittingSigma(const Problem& p);

}  // namespace vexa::fit
