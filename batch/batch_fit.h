// --fit FUNCTION DATA: a function typed on the command line fitted to columns of a text file (or
// of standard input), every constant not held by --fix adjusted, always polished, and reported
// as --solve --refine reports a fit, with the figures of the fit.
#pragma once

#include <string>

#include "batch/batch_run.h"
#include "batch/command_line.h"
#include "batch/records.h"
#include "fit/compiler.h"

namespace vexa::batch {

// How --fit's data file is named in messages: "standard input" for "-".
std::string fitDataName(const BatchOptions& options);

// What the messages about the fit itself name: "--fit", or for a line of --fit-lines the line.
std::string fitSubject(const BatchOptions& options);

// The records as start-up leaves them, then what the function needs before its compile: its
// text on the function lines (capitals lowered, as typed on the main screen), the variable's
// name and the type of fit. Returns the exit code, having written the message.
int startFit(const BatchOptions& options, const BatchStreams& streams, Records records);

// After the compile into program: the constants' start values (1 unless --set gives one) and
// their marks (all but those of --fix), the rows read from the data file's columns (or those
// of options.rows), then the fit of solveProblem. Returns the exit code, having written the outputs
// and the messages.
int fitColumns(const BatchOptions& options, const BatchStreams& streams, Records records,
               const fit::Program& program);

}  // namespace vexa::batch
