// The list command (^L): the solution report on the screen and, when the output goes to the
// printer or a disk file, once more to the output channel.
#pragma once

#include <functional>
#include <string>

#include "fit/compiler.h"
#include "fit/problem.h"
#include "fit/report_sink.h"

namespace vexa::work {

// The report of p as its copy on a disk file holds it: the report body with CR LF line ends,
// what `after` writes (when given), one more line end and a form feed. program is the
// compiled function.
std::string solutionReportCopy(const fit::Problem& p, const fit::Program& program,
                               const std::function<void(fit::ReportSink&)>& after = {});

// Compiles the function (a syntax error ends the command), opens the output channel when one
// is chosen (nothing is listed when that fails), lists the report on the cleared screen and to
// the channel, waits for a key and draws the main screen again.
void listSolution();

}  // namespace vexa::work
