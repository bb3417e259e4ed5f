// The solve command (^N): the start-value form of the minimum, maximum and solve types, the
// search with its progress panel, and the interruption dialog a key opens during the search.
#pragma once

#include <cstdint>

#include "fit/compiler.h"
#include "fit/fit_run.h"

namespace vexa::work {

// Runs the problem's type of fit: compiles the function, takes the marked constants (fits) or
// edits the start value, target and range (the other types), runs the search with the panel
// on rows 18..23, waits for a key and draws the function lines again. The results stay in the
// constant table and, for the minimum, maximum and solve types, in solutionX.
void solveCommand();

// The search of the problem's type of fit with the progress panel (labels drawn first), the
// keyboard check after each step and the messages of its end ("** MAXIT EXCEEDED **",
// "ERROR: "). run's variables must be set; program is the compiled function.
fit::SearchEnd runSearchWithPanel(const fit::Program& program, fit::FitRun& run);

// prepareSearch for the problem's type of fit; false, with the message of ^N on row 11 ("No
// constants marked for fitting...", "No data to fit."), when a fit has no marked constant or no
// data.
bool prepareRun(fit::FitRun& run);

// The hooks of a search on the panel: the progress, the keyboard check and the "ERROR: " line.
fit::SearchHooks panelSearchHooks();

// "** MAXIT EXCEEDED **" on the panel when a search that ended so after `iterations` stopped at
// the iteration limit.
void showIterationLimit(std::int32_t iterations, fit::SearchEnd end);

// The keyboard check after each step of a search: when a key is waiting it is read and the
// interruption dialog runs. Returns Abort after Esc in the dialog.
fit::PollAnswer keyboardCheck(fit::FitRun& run);

}  // namespace vexa::work
