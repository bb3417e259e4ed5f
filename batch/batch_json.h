// The machine-readable result of --solve --json: the fitted constants, the sums, the
// iterations and how the search ended, as one JSON object on a line.
#pragma once

#include <cstdint>
#include <string>

#include "batch/command_line.h"

#include "batch/batch_solve.h"
#include "fit/problem.h"

namespace vexa::batch {

// False when this build was made without the JSON library; --json then says so.
bool jsonAvailable();

// What names a problem in its JSON line: its data file, or for a line of --fit-lines the id
// the line gives (JSON text, empty when it gives none) and, with an error, the line's number.
struct JsonName {
  std::string file;
  std::int64_t line = 0;
  std::string idJson;
};
JsonName jsonName(const BatchOptions& options);

// The result of the search on p as a JSON object on one line followed by a line end (a line of
// JSON Lines, so that the results of many problems follow one another), its first members the
// name (`file`, or `id`) and the exit code the problem gives; numbers keep every bit of their
// value. Empty when jsonAvailable() is false.
std::string solveResultJson(const JsonName& name, const fit::Problem& p, const SolveResult& result,
                            int exitCode);

// The line of a problem that ended without a result (a file that cannot be read, a syntax
// error, a line that is no problem): the name (`file`, or `line` and `id`), `exitCode` and
// `error`, the message that says why.
std::string problemErrorJson(const JsonName& name, int exitCode, const std::string& error);

}  // namespace vexa::batch
