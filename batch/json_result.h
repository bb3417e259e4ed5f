// The JSON objects of results, for the parts of the batch run that write JSON of their own
// (--fit-lines). Only in a build with nlohmann's JSON library (VEXA_HAVE_JSON).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "batch/batch_solve.h"
#include "fit/problem.h"

namespace vexa::batch {

using Json = nlohmann::ordered_json;

// Adds the members of a result after those that name the problem: `exitCode`, then what
// solveResultJson writes after `file`.
void addSolveResult(const fit::Problem& p, const SolveResult& result, int exitCode, Json& out);

// The object on one line, with a line end: a line of JSON Lines. Every number keeps every bit.
std::string jsonLine(const Json& object);

}  // namespace vexa::batch
