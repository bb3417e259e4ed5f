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

void listSolution() {
  const std::optional<fit::Program> program = compileFunction();
  if (!program) return;
  // Destination 1 is the screen alone; 2 and 3 also need the channel.
  const bool toChannel = problem.outputDestination > 1;
  if (toChannel && openOutputChannel() != kChannelReady) return;
  // The report is passed as a callback that writes to whichever sink it is given. It holds program
  // by reference, so it must not outlive this call.
  writeReportCopies(toChannel, fit::kReportEnding, [&program](fit::ReportSink& sink) {
    fit::writeReport(problem, *program, sink);
  });
  waitAndRedraw();
}

}  // namespace vexa::work
