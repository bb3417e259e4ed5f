// The progress panel of a running search on rows 18..23 of the main screen: the iteration, the
// sum of squares or f, the spread against tol and the best values of the variables.
#pragma once

#include <string>

#include "fit/fit_run.h"
#include "fit/problem.h"

namespace vexa::work {

constexpr int kPanelFirstRow = 18;
constexpr int kPanelLastRow = 23;
constexpr int kPanelMessageRow = 22;  // "** MAXIT EXCEEDED **", "ERROR: ", the dialog
constexpr int kPanelPromptRow = 23;   // the dialog's question, "    Any key... "

// Clears the panel's rows and writes its labels for the problem's type of fit: the rule, the
// three value labels, each variable's name, and the target and range of the solve types.
// Leaves the cursor at column 1 of row 22.
void showIterationHeader(const fit::FitRun& run);

// Writes the iteration and (after the first) the spread; when the point is a new best, the
// solve type or the interruption dialog is open, also the shown value and the best point.
// Writes in colour 3 and leaves the cursor at column 1 of row 22.
void showProgress(const fit::FitRun& run);

}  // namespace vexa::work
