// The JSON result of a search, through nlohmann's JSON library when the build has it.
#include "batch/batch_json.h"

#include "batch/batch_fit.h"

#ifdef VEXA_HAVE_JSON
#include <algorithm>
#include <cmath>
#include <string_view>

#include "batch/json_result.h"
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
std::string fitTypeName(fit::FitType type) {
  std::string_view text = fit::fitTypeText(type);
  text.remove_prefix(text.find(' ') + 1);
  return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
}

// The variable of the run that slot is, or -1.
int variableOf(const fit::FitRun& run, int slot) {
  const auto* first = run.fitVarSlot.begin();
  const auto* last = first + run.fitVarCount;
  const auto* at = std::find(first, last, slot);
  return at == last ? -1 : static_cast<int>(at - first);
}

// Every constant in name order with its value, whether the search moved it and, after a
// refined fit with uncertainties, the standard error of those it moved.
Json constantList(const fit::Problem& p, const SolveResult& result,
                  const fit::FitFigures& figures) {
  const fit::Uncertainties& u = result.refinedFit.uncertainties;
  const bool errors = result.refined && u.status == fit::CovarianceStatus::Computed;
  Json list = Json::array();
  for (int j = 0; j < p.constantCount; ++j) {
    const int slot = p.constantOrder[index(j)];
    const fit::Constant& c = p.constants[index(slot)];
    const int k = variableOf(result.run, slot);
    Json entry = {{"name", c.name}, {"value", c.value}, {"fitted", k >= 0}};
    if (errors && k >= 0) entry["standardError"] = u.standardError[index(k)];
    if (errors && k >= 0 && figures.intervals)
      entry["confidenceInterval"] = {figures.low[index(k)], figures.high[index(k)]};
    list.push_back(entry);
  }
  return list;
}

// --refine: which way the fit went, how the polish ended, and the uncertainties at its result.
void addRefinedFigures(const fit::Problem& p, const SolveResult& result,
                       const fit::FitFigures& figures, Json& out) {
  const fit::RefineResult& refined = result.refinedFit.result;
  const fit::PolishResult& r = refined.polish;
  Json polish = {
      {"end", fit::polishEndText(r.end)},
      {"converged", fit::polishConverged(r.end)},
      {"info", r.info},
      {"method", r.rowAtATime ? "lmstr" : "lmder"},
      {"iterations", r.jacobians},
      {"evaluations", r.evaluations},
      {"newtonSteps", r.refinements},
      {"failedTrialPoints", r.rejectedFaults},
      {"searched", refined.searched},
      {"fromStartValues", !refined.fromSearch},
      {"startSumOfSquares", refined.startSum},
  };
  if (refined.searched) {
    polish["startValuesEnd"] = fit::polishEndText(refined.fromStartValues.end);
    polish["searchSumOfSquares"] = refined.searchSum;
  }
  polish["sumOfSquares"] = r.sum;
  if (r.end == fit::PolishEnd::StartFailed)
    polish["evaluationError"] = std::string(r.evalError.view());
  out["polish"] = polish;

  const fit::Uncertainties& u = result.refinedFit.uncertainties;
  const fit::FitRun& run = result.run;
  Json uncertainties = {{"status", fit::covarianceStatusText(u.status)},
                        {"computed", u.status == fit::CovarianceStatus::Computed}};
  if (u.rows > u.variables) uncertainties["degreesOfFreedom"] = u.rows - u.variables;
  uncertainties["weighted"] = figures.weighted;
  uncertainties["chiSquare"] = figures.sumOfSquares;
  if (figures.degreesOfFreedom > 0) uncertainties["reducedChiSquare"] = figures.reducedSum;
  uncertainties["rSquared"] = figures.rSquared;  // null when every y is the same
  uncertainties["covarianceScale"] =
      u.scale == fit::CovarianceScale::Absolute ? "absolute" : "reduced chi-square";
  if (u.status == fit::CovarianceStatus::Computed ||
      u.status == fit::CovarianceStatus::IllConditioned ||
      u.status == fit::CovarianceStatus::Singular)
    uncertainties["condition"] = u.condition;  // infinite (null) when singular
  if (u.status == fit::CovarianceStatus::Computed) {
    Json names = Json::array(), errors = Json::array(), covariance = Json::array(),
         correlation = Json::array();
    for (int i = 0; i < run.fitVarCount; ++i) {
      const auto ui = index(i);
      names.push_back(p.constants[index(run.fitVarSlot[ui])].name);
      errors.push_back(u.standardError[ui]);
      Json covarianceRow = Json::array(), correlationRow = Json::array();
      for (int j = 0; j < run.fitVarCount; ++j) {
        covarianceRow.push_back(u.covariance[ui][index(j)]);
        correlationRow.push_back(u.correlation[ui][index(j)]);
      }
      covariance.push_back(covarianceRow);
      correlation.push_back(correlationRow);
    }
    if (u.rows > u.variables) {
      uncertainties["variance"] = u.variance;
      uncertainties["residualStandardDeviation"] = std::sqrt(u.variance);
    }
    uncertainties["constants"] = names;
    uncertainties["standardErrors"] = errors;
    uncertainties["covariance"] = covariance;
    uncertainties["correlation"] = correlation;
    if (figures.intervals) {
      Json intervals = Json::array();
      for (int i = 0; i < run.fitVarCount; ++i)
        intervals.push_back(
            {figures.low[static_cast<std::size_t>(i)], figures.high[static_cast<std::size_t>(i)]});
      uncertainties["confidenceLevel"] = fit::kConfidenceLevel;
      uncertainties["tQuantile"] = figures.tQuantile;
      uncertainties["confidenceIntervals"] = intervals;
    }
  }
  out["uncertainties"] = uncertainties;
}

// The fits: the sum the search minimised and the report's figures of the plain errors.
void addFitFigures(const fit::Problem& p, const SolveResult& result, Json& out) {
  const fit::BlockResiduals residuals = fit::blockResiduals(p, result.program);
  out["sumOfSquares"] = result.run.shownValue;
  out["residualSumOfSquares"] = residuals.sumOfSquares;
  out["standardDeviation"] = residuals.standardDeviation;
  out["rows"] = residuals.rows.count();
  if (!residuals.failures.empty()) out["failedRows"] = residuals.failures.size();
}

// The minimum, maximum and solve types: where the search ended, f there and the range.
void addSolutionFigures(const fit::Problem& p, const SolveResult& result, Json& out) {
  const fit::SolutionPoint point = fit::solutionPoint(p, result.program);
  out["x"] = point.x;
  if (point.error.empty())
    out["f"] = point.f;
  else
    out["fError"] = std::string(point.error.view());
  if (p.fitType == fit::FitType::Solve) out["target"] = p.solveTarget;
  out["range"] = {p.searchMin, p.searchMax};
}

}  // namespace

void addSolveResult(const fit::Problem& p, const SolveResult& result, int exitCode, Json& out) {
  out["exitCode"] = exitCode;
  out["fitType"] = static_cast<int>(p.fitType);
  out["fitTypeName"] = fitTypeName(p.fitType);
  out["end"] = endName(result);
  const fit::SearchSummary search = searchSummary(result);
  if (result.end == fit::SearchEnd::EvaluationError)
    out["evaluationError"] = std::string(search.evalError.view());
  out["iterations"] = search.iteration;
  out["evaluations"] = search.objectiveCount;
  out["maxIter"] = p.maxIter;
  out["tol"] = p.tol;
  out["variable"] = p.constants[fit::independentSlot].name;
  const fit::FitFigures figures =
      result.refined
          ? fit::fitFigures(p, result.refinedFit.uncertainties, result.run.fitVarSlot.data())
          : fit::FitFigures{};
  out["constants"] = constantList(p, result, figures);
  if (fit::isFunctionFit(p.fitType))
    addFitFigures(p, result, out);
  else
    addSolutionFigures(p, result, out);
  if (result.refined) addRefinedFigures(p, result, figures, out);
}

std::string jsonLine(const Json& object) {
  // Texts of the problem are code page 437 bytes: anything else than ASCII is replaced rather
  // than refused.
  return object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

bool jsonAvailable() { return true; }

namespace {

void addName(const JsonName& name, bool withLine, Json& out) {
  if (name.line == 0) {
    out["file"] = name.file;
    return;
  }
  if (withLine) out["line"] = name.line;
  if (!name.idJson.empty()) out["id"] = Json::parse(name.idJson);
}

}  // namespace

std::string solveResultJson(const JsonName& name, const fit::Problem& p, const SolveResult& result,
                            int exitCode) {
  Json out;
  addName(name, false, out);
  addSolveResult(p, result, exitCode, out);
  return jsonLine(out);
}

std::string problemErrorJson(const JsonName& name, int exitCode, const std::string& error) {
  Json out;
  addName(name, true, out);
  out["exitCode"] = exitCode;
  out["error"] = error;
  return jsonLine(out);
}

#else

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
