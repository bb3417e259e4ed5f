// The report of a polished fit, written after the solution report: how the polish ended, the
// constants to every digit the arithmetic holds with their standard errors and confidence
// intervals, the sum of squares (the chi-square of a weighted fit) over the degrees of freedom,
// R^2, the residual standard deviation, the condition of J^T J and the correlations.
#pragma once

#include "fit/fit_run.h"
#include "fit/polish.h"
#include "fit/problem.h"
#include "fit/refine.h"
#include "fit/report_sink.h"
#include "fit/uncertainty.h"

namespace vexa::fit {

// What a refined fit gave: how it went and the uncertainties at the point it left.
struct RefinedFit {
  RefineResult result;
  Uncertainties uncertainties;
};

// Writes the section onto sink after a report body (which ends without a line end), from an
// empty line on: which way the fit went (the polish from the start values, or after it the
// search and the polish of its result), how the polish ended, and the constants (run's
// variables with their values in p) with their uncertainties. Numbers are written with 15
// significant digits for the constants and 6 for the rest, whatever p's display format.
void writePolishReport(const Problem& p, const FitRun& run, const RefinedFit& refined,
                       ReportSink& sink);

}  // namespace vexa::fit
