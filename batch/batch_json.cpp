// The JSON result of a search, written directly (batch/json_writer.h) when the build has
// nlohmann's JSON library.
#include "batch/batch_json.h"

#include "batch/batch_fit.h"

#ifdef VEXA_HAVE_JSON
#include <algorithm>
#include <cmath>
#include <string_view>

#include "batch/json_writer.h"
#include "core/index.h"
#include "fit/fit_figures.h"
#include "fit/polish.h"
#include "fit/solution_report.h"
#include "fit/uncertainty.h"
#endif

namespace vexa::batch {

#ifdef VEXA_HAVE_JSON

namespace {

using core::index;

// The fit type's name without its number: "Function fit (normalised)".
std::string_view fitTypeName(fit::FitType type) {
  // The number ends at the first space and trailing blanks are cut. With no space at all, npos + 1
  // wraps to 0 and nothing is removed from the front. The result is a view into the text of
  // fitTypeText, not a copy.
  std::string_view text = fit::fitTypeText(type);
  text.remove_prefix(text.find(' ') + 1);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The variable of the run that slot is, or -1.
int variableOf(const fit::FitRun& run, int slot) {
  // Only the first fitVarCount entries of fitVarSlot are searched, as the rest belong to no
  // variable of this run. With slots 4 and 2 in use, slot 2 gives 1 and slot 3 gives -1.
  const auto* first = run.fitVarSlot.begin();
  const auto* last = first + run.fitVarCount;
  const auto* at = std::find(first, last, slot);
  return at == last ? -1 : static_cast<int>(at - first);
}

void pair(JsonWriter& out, std::string_view name, Real low, Real high) {
  out.key(name);
  out.beginArray();
  out.number(low);
  out.number(high);
  out.endArray();
}

// Every constant in name order with its value, whether the search moved it and, after a
// refined fit with uncertainties, the standard error of those it moved.
void constantList(const fit::Problem& p, const SolveResult& result, const fit::FitFigures& figures,
                  JsonWriter& out) {
  const fit::Uncertainties& u = result.refinedFit.uncertainties;
  // The standard errors are read only when the covariance was computed; with any other status the
  // constants are listed without them.
  const bool errors = result.refined && u.status == fit::CovarianceStatus::Computed;
  out.key("constants");
  out.beginArray();
  for (int j = 0; j < p.constantCount; ++j) {
    // Three numberings meet here: j is the place in name order, slot the index into p.constants,
    // and k the index among the run's variables. Uncertainties and intervals go by k, so indexing
    // them by j or slot would give a constant another one's error.
    const int slot = p.constantOrder[index(j)];
    const fit::Constant& c = p.constants[index(slot)];
    const int k = variableOf(result.run, slot);
    out.beginObject();
    out.member("name", c.name);
    out.member("value", c.value);
    out.member("fitted", k >= 0);
    if (errors && k >= 0) out.member("standardError", u.standardError[index(k)]);
    if (errors && k >= 0 && figures.intervals)
      pair(out, "confidenceInterval", figures.low[index(k)], figures.high[index(k)]);
    out.endObject();
  }
  out.endArray();
}

// A square matrix of the run's variables.
void matrix(JsonWriter& out, std::string_view name, int n,
            const std::array<std::array<Real, fit::MAX_FIT_VARIABLES>, fit::MAX_FIT_VARIABLES>& m) {
  // The arrays have room for MAX_FIT_VARIABLES each way, but only the leading n by n corner is
  // written, one inner array for each row.
  out.key(name);
  out.beginArray();
  for (int i = 0; i < n; ++i) {
    out.beginArray();
    for (int j = 0; j < n; ++j) out.number(m[index(i)][index(j)]);
    out.endArray();
  }
  out.endArray();
}

// --refine: which way the fit went, how the polish ended, and the uncertainties at its result.
void addRefinedFigures(const fit::Problem& p, const SolveResult& result,
                       const fit::FitFigures& figures, JsonWriter& out) {
  const fit::RefineResult& refined = result.refinedFit.result;
  const fit::PolishResult& r = refined.polish;
  out.key("polish");
  out.beginObject();
  out.member("end", fit::polishEndText(r.end));
  out.member("converged", fit::polishConverged(r.end));
  out.member("info", r.info);
  // Both are MINPACK's Levenberg-Marquardt routines: lmstr is given the Jacobian a row at a time,
  // lmder the whole of it.
  out.member("method", r.rowAtATime ? "lmstr" : "lmder");
  // The iterations reported here are the Jacobians the polish evaluated, a different count from
  // the top-level "iterations", which is the search's.
  out.member("iterations", r.jacobians);
  out.member("evaluations", r.evaluations);
  out.member("newtonSteps", r.refinements);
  out.member("failedTrialPoints", r.rejectedFaults);
  out.member("searched", refined.searched);
  out.member("fromStartValues", !refined.fromSearch);
  out.member("startSumOfSquares", refined.startSum);
  // Without a search there is no second way to compare, so these members are left out rather than
  // written with values that mean nothing.
  if (refined.searched) {
    out.member("startValuesEnd", fit::polishEndText(refined.fromStartValues.end));
    out.member("searchSumOfSquares", refined.searchSum);
  }
  out.member("sumOfSquares", r.sum);
  if (r.end == fit::PolishEnd::StartFailed) out.member("evaluationError", r.evalError.view());
  out.endObject();

  const fit::Uncertainties& u = result.refinedFit.uncertainties;
  const fit::FitRun& run = result.run;
  const bool computed = u.status == fit::CovarianceStatus::Computed;
  out.key("uncertainties");
  out.beginObject();
  out.member("status", fit::covarianceStatusText(u.status));
  out.member("computed", computed);
  // Left out unless rows are to spare: 10 rows and 3 variables give 7, while 3 rows and 3
  // variables give no member.
  if (u.rows > u.variables) out.member("degreesOfFreedom", u.rows - u.variables);
  out.member("weighted", figures.weighted);
  out.member("chiSquare", figures.sumOfSquares);
  if (figures.degreesOfFreedom > 0) out.member("reducedChiSquare", figures.reducedSum);
  out.member("rSquared", figures.rSquared);  // null when every y is the same
  out.member("covarianceScale",
             u.scale == fit::CovarianceScale::Absolute ? "absolute" : "reduced chi-square");
  // The condition is also given for the two failures it helps to explain; other statuses leave it
  // out.
  if (computed || u.status == fit::CovarianceStatus::IllConditioned ||
      u.status == fit::CovarianceStatus::Singular)
    out.member("condition", u.condition);  // infinite (null) when singular
  if (computed) {
    const int n = run.fitVarCount;
    // The variance is shown only with rows to spare, although the covariance may have been
    // computed without any.
    if (u.rows > u.variables) {
      out.member("variance", u.variance);
      out.member("residualStandardDeviation", std::sqrt(u.variance));
    }
    out.key("constants");
    out.beginArray();
    // This list fixes the order of all the arrays after it: the standard errors, the rows and
    // columns of both matrices and the intervals. It is the order of the run's variables, not the
    // name order of the top-level "constants", so a reader must match by this list.
    for (int i = 0; i < n; ++i) out.text(p.constants[index(run.fitVarSlot[index(i)])].name);
    out.endArray();
    out.key("standardErrors");
    out.beginArray();
    for (int i = 0; i < n; ++i) out.number(u.standardError[index(i)]);
    out.endArray();
    matrix(out, "covariance", n, u.covariance);
    matrix(out, "correlation", n, u.correlation);
    if (figures.intervals) {
      out.member("confidenceLevel", fit::kConfidenceLevel);
      out.member("tQuantile", figures.tQuantile);
      out.key("confidenceIntervals");
      out.beginArray();
      for (int i = 0; i < n; ++i) {
        out.beginArray();
        out.number(figures.low[index(i)]);
        out.number(figures.high[index(i)]);
        out.endArray();
      }
      out.endArray();
    }
  }
  out.endObject();
}

// The fits: the sum the search minimised and the report's figures of the plain errors.
void addFitFigures(const fit::Problem& p, const SolveResult& result, JsonWriter& out) {
  const fit::BlockResiduals residuals = fit::blockResiduals(p, result.program, false);
  out.member("sumOfSquares", result.run.shownValue);
  out.member("residualSumOfSquares", residuals.sumOfSquares);
  out.member("standardDeviation", residuals.standardDeviation);
  out.member("rows", residuals.rows.count());
  // Present only when some row failed, so its absence means that none did.
  if (!residuals.failures.empty())
    out.member("failedRows", static_cast<std::int64_t>(residuals.failures.size()));
}

// The minimum, maximum and solve types: where the search ended, f there and the range.
void addSolutionFigures(const fit::Problem& p, const SolveResult& result, JsonWriter& out) {
  const fit::SolutionPoint point = fit::solutionPoint(p, result.program);
  out.member("x", point.x);
  // Exactly one of "f" and "fError" is written, so a reader can tell a failed evaluation from a
  // value.
  if (point.error.empty())
    out.member("f", point.f);
  else
    out.member("fError", point.error.view());
  if (p.fitType == fit::FitType::Solve) out.member("target", p.solveTarget);
  pair(out, "range", p.searchMin, p.searchMax);
}

// The members after those that name the problem.
void addSolveResult(const fit::Problem& p, const SolveResult& result, int exitCode,
                    JsonWriter& out) {
  out.member("exitCode", exitCode);
  out.member("fitType", static_cast<int>(p.fitType));
  out.member("fitTypeName", fitTypeName(p.fitType));
  out.member("end", endName(result));
  const fit::SearchSummary search = searchSummary(result);
  if (result.end == fit::SearchEnd::EvaluationError)
    out.member("evaluationError", search.evalError.view());
  out.member("iterations", static_cast<std::int64_t>(search.iteration));
  out.member("evaluations", static_cast<std::int64_t>(search.objectiveCount));
  out.member("maxIter", static_cast<std::int64_t>(p.maxIter));
  out.member("tol", p.tol);
  out.member("variable", p.constants[fit::independentSlot].name);
  // Without a refined fit the figures stay at their defaults and are not looked at: constantList
  // tests result.refined before it reads them, and addRefinedFigures is not called.
  const fit::FitFigures figures =
      result.refined
          ? fit::fitFigures(p, result.refinedFit.uncertainties, result.run.fitVarSlot.data())
          : fit::FitFigures{};
  constantList(p, result, figures, out);
  if (fit::isFunctionFit(p.fitType))
    addFitFigures(p, result, out);
  else
    addSolutionFigures(p, result, out);
  if (result.refined) addRefinedFigures(p, result, figures, out);
}

void addName(const JsonName& name, bool withLine, JsonWriter& out) {
  if (name.line == 0) {
    out.member("file", name.file);
    return;
  }
  if (withLine) out.member("line", name.line);
  if (!name.idJson.empty()) {
    out.key("id");
    out.json(name.idJson);
  }
}

}  // namespace

bool jsonAvailable() { return true; }

std::string solveResultJson(const JsonName& name, const fit::Problem& p, const SolveResult& result,
                            int exitCode) {
  std::string text;
  text.reserve(2048);
  // The writer appends to text itself, so the line end can be added once the object is closed.
  JsonWriter out(text);
  out.beginObject();
  addName(name, false, out);
  addSolveResult(p, result, exitCode, out);
  out.endObject();
  text += '\n';
  return text;
}

// Unlike a result, the error carries the line number too, so that a line without an id can still
// be found.
std::string problemErrorJson(const JsonName& name, int exitCode, const std::string& error) {
  std::string text;
  JsonWriter out(text);
  out.beginObject();
  addName(name, true, out);
  out.member("exitCode", exitCode);
  out.member("error", error);
  out.endObject();
  text += '\n';
  return text;
}

#else

// With this answer runBatch refuses a run with options.json set before any problem starts, so it
// does not come to write the empty strings below.
bool jsonAvailable() { return false; }
std::string solveResultJson(const JsonName&, const fit::Problem&, const SolveResult&, int) {
  return {};
}
std::string problemErrorJson(const JsonName&, int, const std::string&) { return {}; }

#endif

JsonName jsonName(const BatchOptions& options) {
  if (options.line > 0) return {{}, options.line, options.idJson};
  return {options.action == BatchAction::Fit ? fitDataName(options) : options.file, 0, {}};
}

}  // namespace vexa::batch
