// --fit-lines: problems as a stream. Each line of standard input is a fit as a JSON object (the
// function, its variable, the constants' start values, the constants held, the rows x, y and
// optionally sigma, an id handed through, settings of the fit); each gives one line out, in the
// order of the lines, as --fit --json writes its result, or its error and line number when the
// line is no problem. The step a cluster's engine runs on its share of the lines.
#pragma once

#include "batch/batch_run.h"
#include "batch/command_line.h"

namespace vexa::batch {

// Fits every line of standard input (blank lines are passed over), options.jobs at a time, the
// settings of the command line the defaults of each line's. Returns the highest of the lines'
// exit codes (kUnreadable, too, when standard input could not be read to its end), or
// kOutputFailed when standard output did not take the results.
int fitLines(const BatchOptions& options, const BatchStreams& streams);

}  // namespace vexa::batch
