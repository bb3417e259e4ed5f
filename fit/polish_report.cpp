// The polish report's writer.
#include "fit/polish_report.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "fit/fit_figures.h"
#include "fit/search.h"

namespace vexa::fit {

namespace {

// value with `digits` significant digits, shortest form ("0.1245513889", "5.5015643e-04").
std::string number(Real value, int digits) {
  // These cases go first because to_chars would write them as "inf" and "nan"; the report spells
  // them out.
  if (std::isinf(value)) return value > 0 ? "infinite" : "-infinite";
  if (std::isnan(value)) return "not a number";
  // 40 characters are ample for the at most 15 digits asked for here: -1.23456789012345e-308 takes
  // 22. The error code of to_chars is therefore not looked at.
  char text[40];
  const auto end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits).ptr;
  return std::string(text, end);
}

// A correlation with three decimals; one far outside -1..1 (a fit near singular) in the
// shortest form instead, so that the text stays short.
std::string correlationText(Real c) {
  // The test is negated so that a NaN, for which every comparison is false, also goes to number()
  // and comes out in words. Below 1e6 the fixed form is at most 12 characters, as in -1000000.000
  // after rounding, which fits the 16 of text.
  if (!(std::fabs(c) < 1e6)) return number(c, 3);
  char text[16];
  const auto end = std::to_chars(text, text + sizeof text, c, std::chars_format::fixed, 3).ptr;
  return std::string(text, end);
}

// Zero takes the plural: "0 iterations", "1 iteration", "2 iterations".
std::string counted(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// k counts the fit's variables from 0, not the slots of the constant table; fitVarSlot leads from
// one to the other. The name is returned by reference into p, so it lasts only as long as p's
// table is left alone.
const std::string& nameOf(const Problem& p, const FitRun& run, int k) {
  return p.constants[static_cast<std::size_t>(run.fitVarSlot[static_cast<std::size_t>(k)])].name;
}

// One line of the section. A text too long for a line of the screen is broken at its last
// blank that fits and goes on below, further in, so that no copy wraps in the middle of a word.
void line(ReportSink& sink, const std::string& text) {
  constexpr std::size_t kWidth = 79;
  constexpr std::string_view kGoesOn = "      ";
  std::string_view rest = text;
  std::string_view lead;
  // The indent counts towards the width: the first piece may take 79 characters, each later one 73
  // after its six blanks.
  while (lead.size() + rest.size() > kWidth) {
    // The search starts one past the last column that fits, since the blank found is not written:
    // a blank at index 79 leaves a first piece of exactly 79 characters.
    const std::size_t cut = rest.rfind(' ', kWidth - lead.size());
    // With no blank to cut at, or only the text's own indent before it, a cut would put out an
    // empty line and gain nothing. The word is then written whole, beyond the width, and the loop
    // ends.
    if (cut == std::string_view::npos || rest.find_first_not_of(' ') >= cut) break;
    sink.text(lead);
    sink.text(rest.substr(0, cut));
    sink.lineEnd();
    // All blanks at the cut are dropped, so the next piece starts with a word. When nothing but
    // blanks is left, next is npos, which substr would answer with an exception.
    const std::size_t next = rest.find_first_not_of(' ', cut);
    rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next);
    lead = kGoesOn;
  }
  sink.text(lead);
  sink.text(rest);
  sink.lineEnd();
}

// How one polish ended, with the evaluator's text when it could not start, and its counts when
// it ran.
void writePolish(const PolishResult& r, ReportSink& sink) {
  std::string end = std::string("  ") + polishEndText(r.end);
  if (r.end == PolishEnd::StartFailed) end += ": " + std::string(r.evalError.view());
  line(sink, end);
  // This relies on the order of PolishEnd: the ends up to StartFailed are those where lmder never
  // ran, so there are no counts to show. A new end has to be put on the right side of StartFailed.
  if (r.end <= PolishEnd::StartFailed) return;
  line(sink, "  " + counted(r.jacobians, "iteration", "iterations") + ", " +
                 counted(r.evaluations, "evaluation", "evaluations") + ", " +
                 counted(r.refinements, "Newton step", "Newton steps") + ", " +
                 counted(r.rejectedFaults, "trial point", "trial points") + " where f fails");
}

// How the search that ran after the first polish ended.
std::string searchOutcome(const Problem& p, const RefineResult& r) {
  const SearchSummary& run = r.search;
  const std::string iteration = std::to_string(run.iteration);
  // The first two ends return a text of their own without a sum of squares; the other two share
  // the text below, where the iteration limit is told from convergence.
  switch (r.searchEnd) {
    case SearchEnd::EvaluationError:
      return "failed at iteration " + iteration + ": " + std::string(run.evalError.view());
    case SearchEnd::Aborted: return "interrupted at iteration " + iteration;
    case SearchEnd::Finished:
    case SearchEnd::RangeGiveUp: break;
  }
  return (iterationLimitReached(p, run.iteration, r.searchEnd) ? "iteration limit at "
                                                               : "converged at iteration ") +
         iteration + ", sum of squares " + number(r.searchSum, 6);
}

void writeOutcome(const Problem& p, const RefineResult& r, ReportSink& sink) {
  line(sink, std::string("  Levenberg-Marquardt (MINPACK's ") +
                 (r.fromStartValues.rowAtATime ? "lmstr" : "lmder") + ") from the start values:");
  writePolish(r.fromStartValues, sink);
  if (r.searched) {
    line(sink, "  then the search of ^N: " + searchOutcome(p, r));
    // An interrupted search ends the outcome here, without a second polish or a closing sum. A
    // search that failed by an evaluation error goes on to the second polish's lines.
    if (r.searchEnd == SearchEnd::Aborted) return;
    line(sink, "  then Levenberg-Marquardt from the search's result:");
    writePolish(r.afterSearch, sink);
    if (!r.fromSearch)
      line(sink, "  the polish from the start values stands: its sum of squares is lower");
  }
  if (r.polish.end <= PolishEnd::StartFailed) return;
  line(sink, "  sum of squares " + number(r.polish.sum, 15) + " (at the start values " +
                 number(r.startSum, 6) + ")");
}

void writeConstants(const Problem& p, const FitRun& run, const Uncertainties& u, ReportSink& sink) {
  // One flag governs both the heading and the rows, so that the error column appears in both or in
  // neither.
  const bool errors = u.status == CovarianceStatus::Computed;
  line(sink, errors ? "  constant                 value     standard error"
                    : "  constant                 value");
  for (int k = 0; k < run.fitVarCount; ++k) {
    const Real value =
        p.constants[static_cast<std::size_t>(run.fitVarSlot[static_cast<std::size_t>(k)])].value;
    sink.field(nameOf(p, run, k), 10);
    sink.text(" = ");
    // 21 characters hold a negative value of 15 digits with a two-digit exponent, such as
    // -1.23456789012345e-10.
    sink.field(number(value, 15), 21);
    if (errors) {
      sink.text("   +- ");
      // The errors are indexed by the variable's number k, the value above by its slot.
      sink.text(number(u.standardError[static_cast<std::size_t>(k)], 6));
    }
    sink.lineEnd();
  }
}

// The constants' confidence intervals, or why there are none.
void writeIntervals(const Problem& p, const FitRun& run, const FitFigures& f, ReportSink& sink) {
  if (!confidenceIntervalsAvailable()) {
    line(sink,
         "  no confidence intervals: not in this build (they need Boost.Math, "
         "libboost-math-dev)");
    return;
  }
  // Tested after the build's ability, so a build without intervals gives that as the reason
  // whatever the degrees of freedom.
  if (!f.intervals) {
    line(sink, "  no confidence intervals: no degrees of freedom");
    return;
  }
  line(sink, "  " + number(100 * kConfidenceLevel, 3) + "% confidence intervals (Student's t " +
                 number(f.tQuantile, 6) + ", " + counted(f.degreesOfFreedom, "degree", "degrees") +
                 " of freedom):");
  for (int k = 0; k < run.fitVarCount; ++k) {
    sink.field(nameOf(p, run, k), 10);
    sink.text("   ");
    sink.field(number(f.low[static_cast<std::size_t>(k)], 15), 21);
    sink.text("  to  ");
    sink.text(number(f.high[static_cast<std::size_t>(k)], 15));
    sink.lineEnd();
  }
}

// The sum of squares (the chi-square of a weighted fit) over the degrees of freedom, and R^2.
void writeFigures(const FitFigures& f, const Uncertainties& u, ReportSink& sink) {
  std::string sum = std::string(f.weighted ? "  chi-square " : "  sum of squares ") +
                    number(f.sumOfSquares, 6) + " with " +
                    counted(f.degreesOfFreedom, "degree", "degrees") + " of freedom";
  // With no degrees of freedom there is nothing to divide by, so the quotient is left out and only
  // the sum stands.
  if (f.degreesOfFreedom > 0)
    sum += std::string(f.weighted ? ", reduced chi-square " : ", per degree ") +
           number(f.reducedSum, 6);
  line(sink, sum);
  line(sink, "  R^2 " + number(f.rSquared, 6));
  if (f.weighted && u.status == CovarianceStatus::Computed)
    line(sink, u.scale == CovarianceScale::Absolute
                   ? "  standard errors from the standard deviations as given"
                   : "  standard errors scaled by the reduced chi-square");
}

void writeCorrelations(const Problem& p, const FitRun& run, const Uncertainties& u,
                       ReportSink& sink) {
  const int n = run.fitVarCount;
  // Names take 10 characters, so eight columns of 8 end at 74, while nine would end at 82.
  const int width = n <= 8 ? 8 : 7;  // ten columns of 7 still fit in 80
  sink.text("  correlation");
  // The heading is 13 characters, 3 more than the names' field in the rows below; the first column
  // gives up those 3 so that the columns line up: 13 + 5 = 10 + 8.
  for (int k = 0; k < n; ++k) sink.field(nameOf(p, run, k), k == 0 ? width - 3 : width);
  sink.lineEnd();
  for (int i = 0; i < n; ++i) {
    sink.field(nameOf(p, run, i), 10);
    // The matrix is symmetric, so only the lower triangle with its diagonal is written.
    for (int j = 0; j <= i; ++j) {
      const Real c = u.correlation[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      sink.field(correlationText(c), width);
    }
    sink.lineEnd();
  }
}

}  // namespace

void writePolishReport(const Problem& p, const FitRun& run, const RefinedFit& refined,
                       ReportSink& sink) {
  const Uncertainties& u = refined.uncertainties;
  sink.lineEnd();  // the report's last line
  sink.lineEnd();
  line(sink, "    Polish of the Fit");
  line(sink, "   **********************************");
  sink.lineEnd();
  writeOutcome(p, refined.result, sink);
  // Without variables there are no constants to list, and the outcome above has already told how
  // the polish ended.
  if (run.fitVarCount < 1) return;
  sink.lineEnd();
  writeConstants(p, run, u, sink);
  sink.lineEnd();
  // Worked out before the status is tested, because the sum of squares and R^2 are reported even
  // when there are no standard errors.
  const FitFigures figures = fitFigures(p, u, run.fitVarSlot.data());
  if (u.status == CovarianceStatus::Computed) {
    writeIntervals(p, run, figures, sink);
    sink.lineEnd();
  }
  writeFigures(figures, u, sink);
  // What follows, from the residual deviation to the correlations, is taken from the
  // uncertainties, so the report ends here with the reason they are missing.
  if (u.status != CovarianceStatus::Computed) {
    line(sink, std::string("  no standard errors: ") + covarianceStatusText(u.status));
    return;
  }
  // As many rows as variables leave no degrees of freedom and so no deviation to estimate; 12 rows
  // and 3 variables give 9.
  if (u.rows > u.variables)
    line(sink, "  residual standard deviation " + number(std::sqrt(u.variance), 6) + " (" +
                   counted(u.rows - u.variables, "degree", "degrees") + " of freedom)");
  line(sink, "  condition number of J^T J " + number(u.condition, 3) +
                 " (with the columns of J scaled to length 1)");
  sink.lineEnd();
  writeCorrelations(p, run, u, sink);
}

}  // namespace vexa::fit
