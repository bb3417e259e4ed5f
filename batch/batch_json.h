// The machine-readable result of --solve --json: the fitted constants, the sums, the
// iterations and how the search ended, as one JSON object on a line.
#pragma once

#include <string>

#include "batch/batch_solve.h"
#include "fit/problem.h"

namespace vexa::batch {

// False when this build was made without the JSON library; --json then says so.
bool jsonAvailable();

// The result of the search on p as a JSON object on one line followed by a line end (a line of
// JSON Lines, so that the results of many problems follow one another), its first members the
// file and the exit code the problem gives; numbers keep every bit of their value. Empty when
// jsonAvailable() is false.
std::string solveResultJson(const fit::Problem& p, const SolveResult& result, int exitCode);

// The line of a problem that ended without a result (a file that cannot be read, a syntax
// error): `file`, `exitCode` and `error`, the message that says why.
std::string problemErrorJson(const std::string& file, int exitCode, const std::string& error);

}  // namespace vexa::batch
