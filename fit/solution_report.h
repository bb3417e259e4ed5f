// The solution report: the function, its constants and either the data against the function
// with the residuals (fits) or where the minimum, maximum or solution lies.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fit/block_evaluator.h"
#include "fit/compiler.h"
#include "fit/evaluator.h"
#include "fit/problem.h"
#include "fit/report_sink.h"

namespace vexa::fit {

// The function against the fitting block, as the report lists it: each row's value (0 where
// the evaluation failed, listed in failures), the sum of the squared plain errors f(x) - y of
// the rows that evaluated, and their standard deviation, divided by all dataCount rows (the sum
// itself when there are no data). Without withValues the values are not kept (nor held at
// once: a fit of a million rows goes through them a piece at a time), only the figures.
struct BlockResiduals {
  RowRange rows{1, 0};
  std::vector<Real> values;  // f(x) of rows.first + i at [i]
  std::vector<RowFailure> failures;
  Real sumOfSquares = 0;
  Real standardDeviation = 0;
};
BlockResiduals blockResiduals(const Problem& p, const Program& program, bool withValues = true);

// Where the minimum, maximum or solution found last lies (solutionX of p's fit type 2..4) and
// f there, or the evaluation's error text.
struct SolutionPoint {
  Real x = 0;
  Real f = 0;
  EvalError error;
};
SolutionPoint solutionPoint(const Problem& p, const Program& program);

// Writes the report body of p once to sink; program is the compiled function. Stops
// early when the sink asks to (after a constant: the data table is left out; after a data
// row: the rest is left out). Changes nothing in p.
void writeReport(const Problem& p, const Program& program, ReportSink& sink);

// The report ends without a line end; its copy on the channel or a file gets one before the
// form feed.
inline constexpr std::string_view kReportEnding = "\r\n";

// The report of p as its copy on a disk file holds it: the report body with CR LF line ends,
// what `after` writes (when given), one more line end and a form feed.
std::string solutionReportCopy(const Problem& p, const Program& program,
                               const std::function<void(ReportSink&)>& after = {});

// "  f(x) = " and the first non-empty function line, every further non-empty line under it,
// then an empty line.
void writeFunctionText(const Problem& p, ReportSink& sink);

// One line per constant in name order: the name right-aligned in 8 columns, " = " and the
// value (zeros kept) padded to 15 characters. Asks the sink after every line; returns false
// when it asked to stop.
bool writeConstantList(const Problem& p, ReportSink& sink);

}  // namespace vexa::fit
