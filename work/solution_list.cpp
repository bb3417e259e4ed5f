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
// Room for the report of a fit: a line of at most 80 characters per row and the head and foot.
constexpr std::size_t kReportLine = 82;
constexpr std::size_t kReportFrame = 40 * kReportLine;

}  // namespace

std::string solutionReportCopy(const fit::Problem& p, const fit::Program& program,
                               const std::function<void(fit::ReportSink&)>& after) {
  const std::size_t rows = static_cast<std::size_t>(fit::fittingRows(p).count());
  return reportCopy(
      kReportEnding,
      [&](fit::ReportSink& sink) {
        fit::writeReport(p, program, sink);
        if (after) after(sink);
      },
      kReportFrame + rows * kReportLine);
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
