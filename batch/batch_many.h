// `vexa --solve A.fit B.fit ...`: many problems in one run, several at once.
#pragma once

#include "batch/batch_run.h"
#include "batch/command_line.h"

namespace vexa::batch {

// Solves every file of options.files, options.jobs at a time (by default one for each processor
// the process may use), each on records of its own. The results are written in the order of the
// files whichever ends first: each report under a line "==> FILE <==", or with --json each
// problem's line (its error, for one that gives no result); the messages of each problem go to
// standard error at its turn. A problem that fails does not stop the others. Returns the highest
// of the problems' exit codes.
int solveMany(const BatchOptions& options, const BatchStreams& streams);

}  // namespace vexa::batch
