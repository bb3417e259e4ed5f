// The solution report: the function, its constants and either the data against the function
// with the residuals (fits) or where the minimum, maximum or solution lies.
#pragma once

#include "fit/compiler.h"
#include "fit/problem.h"
#include "fit/report_sink.h"

namespace vexa::fit {

// Writes the report body of p once to sink; postfix is the function's postfix code. Stops
// early when the sink asks to (after a constant: the data table is left out; after a data
// row: the rest is left out). Changes nothing in p.
void writeReport(const Problem& p, const CompiledFunction& postfix, ReportSink& sink);

// "  f(x) = " and the first non-empty function line, every further non-empty line under it,
// then an empty line.
void writeFunctionText(const Problem& p, ReportSink& sink);

// One line per constant in name order: the name right-aligned in 8 columns, " = " and the
// value (zeros kept) padded to 15 characters. Asks the sink after every line; returns false
// when it asked to stop.
bool writeConstantList(const Problem& p, ReportSink& sink);

}  // namespace vexa::fit
