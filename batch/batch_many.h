// `vexa --solve A.fit B.fit ...`: many problems in one run, several at once.
#pragma once

#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/command_line.h"
#include "batch/ordered_jobs.h"

namespace vexa::batch {

// Solves every file of options.files, options.jobs at a time (by default one for each processor
// the process may use), each on records of its own. The results are written in the order of the
// files whichever ends first: each report under a line "==> FILE <==", or with --json each
// problem's line (its error, for one that gives no result); the messages of each problem go to
// standard error at its turn. A problem that fails does not stop the others. Returns the highest
// of the problems' exit codes (RunEnd).
int solveMany(const BatchOptions& options, const BatchStreams& streams);

// One problem of a run of many, a job: on records of its own, with streams that keep what it
// writes, after `before` (a line that names it), for its turn. Returns that and its exit code.
JobOutcome runJob(const BatchOptions& options, const BatchStreams& streams,
                  std::string before = {});

// How a run of many problems ends: the highest of their exit codes, or kOutputFailed when
// standard output did not take their results (results lost outweigh any problem's end).
struct RunEnd {
  int highest = 0;
  bool outputFailed = false;
  int code() const { return outputFailed ? exit_code::kOutputFailed : highest; }
};

// Writes the outcomes of jobs done, the messages of all of them, then their outputs, and keeps
// their exit codes in end. False when the output could not be written.
bool writeOutcomes(const BatchStreams& streams, std::vector<JobOutcome>& outcomes, RunEnd& end);

}  // namespace vexa::batch
