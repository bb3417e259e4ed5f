// The evaluation table (^Y): f(x) at evenly spaced x with the constants' current values, on the
// screen and, when the output goes to the printer or a disk file, to the output channel.
#pragma once

#include <string>

#include "fit/compiler.h"
#include "fit/problem.h"
#include "fit/report_sink.h"

namespace vexa::work {

// Steps of the table: evalSteps rounded to the nearest whole number, held in 16 bits (larger
// values are taken as the largest 16-bit number, smaller ones as the smallest).
int tableSteps(Real evalSteps);

// Writes the whole table of p (range evalFrom..evalTo in `steps` steps) to sink; program is
// the compiled function. The sink's stop request after a constant ends the table at
// once, after a row ends the rows.
void writeEvaluationTable(const fit::Problem& p, const fit::Program& program, int steps,
                          fit::ReportSink& sink);

// The table of p as its copy on a disk file holds it: the table with CR LF line ends and a form
// feed.
std::string evaluationTableCopy(const fit::Problem& p, const fit::Program& program, int steps);

// The command: compiles, opens the output channel when one is chosen, asks for the range and
// the number of steps on the message row (^Y keeps the stored values of the fields not yet
// reached, Esc ends the command), writes the table and waits for a key.
void evaluationTable();

}  // namespace vexa::work
