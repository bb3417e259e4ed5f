// The evaluation table: f(x) at evenly spaced x with the constants' current values, written
// onto a report sink.
#pragma once

#include <string>
#include <string_view>

#include "fit/compiler.h"
#include "fit/problem.h"
#include "fit/report_sink.h"

namespace vexa::fit {

// The table ends its last line itself: only the form feed follows it on a copy.
inline constexpr std::string_view kTableEnding = "";

// Steps of the table: evalSteps rounded to the nearest whole number, held in 16 bits (larger
// values are taken as the largest 16-bit number, smaller ones as the smallest).
int tableSteps(Real evalSteps);

// Writes the whole table of p (range evalFrom..evalTo in `steps` steps) to sink; program is
// the compiled function. The sink's stop request after a constant ends the table at
// once, after a row ends the rows.
void writeEvaluationTable(const Problem& p, const Program& program, int steps, ReportSink& sink);

// The table of p as its copy on a disk file holds it: the table with CR LF line ends and a form
// feed.
std::string evaluationTableCopy(const Problem& p, const Program& program, int steps);

}  // namespace vexa::fit
