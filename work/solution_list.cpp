// The list command.
#include "work/solution_list.h"

#include "fit/compiler.h"
#include "fit/problem.h"
#include "fit/solution_report.h"
#include "work/compile_function.h"
#include "work/output_channel.h"
#include "work/report_output.h"

namespace vexa::work {

using fit::problem;

namespace {

// The report ends without a line end; the channel's copy gets one before its form feed.
constexpr std::string_view kReportEnding = "\r\n";

}  // namespace

std::string solutionReportCopy(const fit::Problem& p, const fit::Program& program,
                               const std::function<void(fit::ReportSink&)>& after) {
  return reportCopy(kReportEnding, [&](fit::ReportSink& sink) {
    fit::writeReport(p, program, sink);
    if (after) after(sink);
  });
}

void listSolution() {
  const std::optional<fit::Program> program = compileFunction();
  if (!program) return;
  const bool toChannel = problem.outputDestination > 1;
  if (toChannel && openOutputChannel() != kChannelReady) return;
  writeReportCopies(toChannel, kReportEnding, [&program](fit::ReportSink& sink) {
    fit::writeReport(problem, *program, sink);
  });
  waitAndRedraw();
}

}  // namespace vexa::work
