// The machine-readable result of --solve --json: the fitted constants, the sums, the
// iterations and how the search ended, as one JSON object.
#pragma once

#include <string>

#include "batch/batch_solve.h"
#include "fit/problem.h"

namespace vexa::batch {

// False when this build was made without the JSON library; --json then says so.
bool jsonAvailable();

// The result of the search on p as a JSON object followed by a line end; numbers keep every
// bit of their value. Empty when jsonAvailable() is false.
std::string solveResultJson(const fit::Problem& p, const SolveResult& result);

}  // namespace vexa::batch
