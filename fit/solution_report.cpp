// The solution report's writer.
#include "fit/solution_report.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/real_format.h"
#include "fit/evaluator.h"
#include "fit/fit_run.h"

namespace vexa::fit {

namespace {

const std::string& variableName(const Problem& p) { return p.constants[independentSlot].name; }

std::string shown(const Problem& p, Real value, bool stripZeros, int width = 0) {
  return core::formatReal(value, width, p.realFormat, stripZeros);
}

const char* title(FitType type) {
  switch (type) {
    case FitType::FindMinimum: return "         Minimun Function Value";
    case FitType::FindMaximum: return "         Maximun Function Value";
    case FitType::Solve: return "           Solve the Function";
    default: return "    Function Values vs Supplied Data";
  }
}

// Each word is 8 characters long, the shorter ones padded with a blank, so the text after it
// starts in the same column for every type.
const char* solutionWord(FitType type) {
  switch (type) {
    case FitType::FindMinimum: return "minimum ";
    case FitType::FindMaximum: return "maximum ";
    default: return "solution";
  }
}

// Where the minimum, maximum or solution found last lies, the value there, the range and,
// when the solution shows as one of the range ends, the warning; or, when no search of the
// type has run, a line that says so.
void writeSolution(const Problem& p, const Program& program, ReportSink& sink) {
  if (!p.solutionSearched[static_cast<std::size_t>(static_cast<int>(p.fitType) - 2)]) {
    std::string word = solutionWord(p.fitType);
    word.erase(word.find_last_not_of(' ') + 1);
    sink.lineEnd();
    sink.text("No search for the " + word + " yet: press ^N to search.");
    sink.lineEnd();
    return;
  }
  const std::string& nm = variableName(p);
  const int nameLength = static_cast<int>(nm.size());
  const SolutionPoint solution = solutionPoint(p, program);
  const Real x = solution.x;
  sink.lineEnd();
  sink.text(std::string("Function ") + solutionWord(p.fitType) + " occurs at :");
  sink.field(nm, 9);
  sink.text("  = " + shown(p, x, false));
  sink.lineEnd();

  sink.field("where f(", 38 - nameLength);
  sink.text(nm + ") = ");
  if (solution.error.empty())
    sink.text(shown(p, solution.f, false));
  else
    sink.errorText(solution.error.view());
  sink.lineEnd();
  sink.lineEnd();
  sink.lineEnd();

  const std::string low = shown(p, p.searchMin, true);
  const std::string high = shown(p, p.searchMax, true);
  sink.text("      Range : " + nm + " = " + low + "  to  " + high);
  sink.lineEnd();
  // Compared as shown, so a solution equal to a range end within the shown digits counts.
  const std::string at = shown(p, x, true);
  if (at == low || at == high) {
    sink.text("*** Warning : Solution lies on boundary.");
    sink.lineEnd();
  }
}

// The headings, one row per data pair of the block with the function's value and the error,
// and the standard deviation of the errors over all dataCount rows. A block of more rows than
// the data table of the screen holds (a fit from the command line) is not listed: a line says
// how many rows it has.
void writeDataTable(const Problem& p, const Program& program, ReportSink& sink) {
  if (fittingRows(p).count() > MAX_DATA_PAIRS) {
    const BlockResiduals table = blockResiduals(p, program, false);
    sink.text("    " + std::to_string(table.rows.count()) +
              " data rows, not listed (a report lists " + std::to_string(MAX_DATA_PAIRS) +
              " at most)");
    sink.lineEnd();
    sink.lineEnd();
    sink.field("Std Dev =", 50);
    sink.text(" " + shown(p, table.standardDeviation, false, 14));
    return;
  }
  const std::string& nm = variableName(p);
  const int w = (static_cast<int>(nm.size()) + 1) / 2;
  const std::string fx = "f(" + nm + ")";
  sink.field(fx, w + 32);
  sink.field(fx, 15);
  sink.lineEnd();
  sink.field(nm, w + 16);
  sink.field("Data", 17 - w);
  sink.field("Function", 17);
  sink.field("error", 14);
  sink.lineEnd();
  sink.field("--------", 20);
  for (int k = 0; k < 3; ++k) sink.field("--------", 15);
  sink.lineEnd();

  const BlockResiduals table = blockResiduals(p, program);
  const RowRange rows = table.rows;
  auto failure = table.failures.begin();
  for (int i = rows.first; i <= rows.last; ++i) {
    const DataPair& d = p.data[static_cast<std::size_t>(i)];
    sink.field(std::to_string(i), 5);
    sink.text(" " + shown(p, d.x, false, 14) + " " + shown(p, d.y, false, 14));
    if (failure != table.failures.end() && failure->row == i - rows.first) {
      sink.text(" ");
      sink.errorField(failure->error.view(), 14);
      ++failure;
    } else {
      const Real v = table.values[static_cast<std::size_t>(i - rows.first)];
      sink.text(" " + shown(p, v, false, 14) + " " + shown(p, v - d.y, false, 14));
    }
    sink.lineEnd();
    if (sink.stopRequested()) return;
  }
  sink.lineEnd();
  sink.field("Std Dev =", 50);
  sink.text(" " + shown(p, table.standardDeviation, false, 14));
}

}  // namespace

BlockResiduals blockResiduals(const Problem& p, const Program& program, bool withValues) {
  constexpr int kPieceRows = 4096;
  BlockResiduals table;
  table.rows = fittingRows(p);
  const int n = table.rows.count();
  const int piece = withValues ? std::max(n, 1) : kPieceRows;
  if (withValues) table.values.resize(static_cast<std::size_t>(n));
  std::vector<Real> xs, values;
  std::vector<RowFailure> failures;
  Real sum = 0;
  for (int start = 0; start < n; start += piece) {
    const int count = std::min(piece, n - start);
    const std::size_t first = static_cast<std::size_t>(table.rows.first + start);
    xs.resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = p.data[first + i].x;
    if (!withValues) values.resize(xs.size());
    Real* v = withValues ? table.values.data() + start : values.data();
    evaluateEveryRow(p, program, xs.data(), v, count, failures);
    auto failure = failures.begin();
    for (int i = 0; i < count; ++i) {
      if (failure != failures.end() && failure->row == i) {
        table.failures.push_back({start + i, failure->error});
        ++failure;
        continue;
      }
      const Real e = v[i] - p.data[first + static_cast<std::size_t>(i)].y;
      sum += e * e;
    }
  }
  table.sumOfSquares = sum;
  // The divisor is dataCount even when the block holds fewer rows.
  table.standardDeviation = p.dataCount > 0 ? std::sqrt(sum / p.dataCount) : sum;
  return table;
}

SolutionPoint solutionPoint(const Problem& p, const Program& program) {
  SolutionPoint point;
  point.x = p.solutionX[static_cast<std::size_t>(static_cast<int>(p.fitType) - 2)];
  point.f = evaluateFunction(p, program, point.x, point.error);
  return point;
}

void writeFunctionText(const Problem& p, ReportSink& sink) {
  const std::string& nm = variableName(p);
  bool first = true;
  for (const std::string& line : p.functionLines) {
    if (line.empty()) continue;
    // The indent equals the length of the prefix, 4 characters before the name and 4 after it, so
    // for the name x further lines start after 9 blanks.
    sink.text(first ? "  f(" + nm + ") = " : std::string(8 + nm.size(), ' '));
    sink.text(line);
    sink.lineEnd();
    // Cleared only after a line was written, so empty lines at the top do not use up the prefix.
    first = false;
  }
  sink.lineEnd();
}

bool writeConstantList(const Problem& p, ReportSink& sink) {
  for (int j = 0; j < p.constantCount; ++j) {
    // constantOrder gives the slot of the j-th constant to list, so the slots themselves stay in
    // place.
    const Constant& c =
        p.constants[static_cast<std::size_t>(p.constantOrder[static_cast<std::size_t>(j)])];
    std::string value = shown(p, c.value, false);
    // Pads only: an unconditional resize would cut off the end of a value longer than 15
    // characters.
    if (value.size() < 15) value.resize(15, ' ');
    sink.field(c.name, 8);
    sink.text(" = " + value);
    sink.lineEnd();
    if (sink.stopRequested()) return false;
  }
  return true;
}

void writeReport(const Problem& p, const Program& program, ReportSink& sink) {
  sink.text(title(p.fitType));
  sink.lineEnd();
  sink.text("   **********************************");
  sink.lineEnd();
  sink.lineEnd();
  writeFunctionText(p, sink);
  const bool allConstants = writeConstantList(p, sink);
  if (!isFunctionFit(p.fitType)) {
    writeSolution(p, program, sink);
    return;
  }
  if (allConstants) writeDataTable(p, program, sink);
}

std::string solutionReportCopy(const Problem& p, const Program& program,
                               const std::function<void(ReportSink&)>& after) {
  // Room for a line of at most 80 characters per row, and for the head and the foot.
  constexpr std::size_t kLine = 82;
  const auto rows = static_cast<std::size_t>(fittingRows(p).count());
  return reportCopy(
      kReportEnding,
      [&](ReportSink& sink) {
        writeReport(p, program, sink);
        if (after) after(sink);
      },
      (40 + rows) * kLine);
}

}  // namespace vexa::fit
