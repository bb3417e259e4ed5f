// The problem of one line of --fit-lines: a JSON object of the function, its variable, the
// constants' start values, the constants held, the rows and the settings of the fit (the schema
// of the README).
#pragma once

#include <string>
#include <string_view>

#include "batch/command_line.h"

namespace vexa::batch {

// The problem of one line into options (which hold the defaults: the action, --var, --relative,
// --absolute-sigma, --max-iter, --tol-digit): 0, or the exit code and in error what makes the
// line no problem. Without the JSON library: kUsage.
int readFitLine(const std::string& text, BatchOptions& options, std::string& error);

// The two ways readFitLine reads a line, apart for the tests. Most lines are plain: ASCII
// texts without escapes, numbers, nothing outside the schema and nothing wrong. The direct
// reader reads such a line where it lies and gives true; any other line it leaves to the JSON
// library (false, options unchanged), whose reading, and messages, stand for every line.
bool readPlainFitLine(std::string_view text, BatchOptions& options);
int readFitLineByLibrary(const std::string& text, BatchOptions& options, std::string& error);

}  // namespace vexa::batch
