// The JSON result of a search, through nlohmann's JSON library when the build has it.
#include "app/batch_json.h"

#ifdef VEXA_HAVE_JSON
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string_view>

#include "fit/solution_report.h"
#endif

namespace vexa::app {

#ifdef VEXA_HAVE_JSON

namespace {

using Json = nlohmann::ordered_json;

// The fit type's name without its number: "Function fit (normalised)".
std::string fitTypeName(fit::FitType type) {
  std::string_view text = fit::fitTypeText(type);
  text.remove_prefix(text.find(' ') + 1);
  return std::string(text.substr(0, text.find_last_not_of(' ') + 1));
}

bool isFitted(const fit::FitRun& run, int slot) {
  const auto* first = run.fitVarSlot.begin();
  const auto* last = first + run.fitVarCount;
  return std::find(first, last, slot) != last;
}

// Every constant in name order with its value and whether the search moved it.
Json constantList(const fit::Problem& p, const fit::FitRun& run) {
  Json list = Json::array();
  for (int j = 0; j < p.constantCount; ++j) {
    const int slot = p.constantOrder[static_cast<std::size_t>(j)];
    const fit::Constant& c = p.constants[static_cast<std::size_t>(slot)];
    list.push_back({{"name", c.name}, {"value", c.value}, {"fitted", isFitted(run, slot)}});
  }
  return list;
}

// The fits: the sum the search minimised and the report's figures of the plain errors.
void addFitFigures(const fit::Problem& p, const SolveResult& result, Json& out) {
  const fit::BlockResiduals residuals = fit::blockResiduals(p, result.postfix);
  out["sumOfSquares"] = result.run.shownValue;
  out["residualSumOfSquares"] = residuals.sumOfSquares;
  out["standardDeviation"] = residuals.standardDeviation;
  out["rows"] = residuals.rows.count();
  if (!residuals.failures.empty()) out["failedRows"] = residuals.failures.size();
}

// The minimum, maximum and solve types: where the search ended, f there and the range.
void addSolutionFigures(const fit::Problem& p, const SolveResult& result, Json& out) {
  const fit::SolutionPoint point = fit::solutionPoint(p, result.postfix);
  out["x"] = point.x;
  if (point.error.empty())
    out["f"] = point.f;
  else
    out["fError"] = std::string(point.error.view());
  if (p.fitType == fit::FitType::Solve) out["target"] = p.solveTarget;
  out["range"] = {p.searchMin, p.searchMax};
}

}  // namespace

bool jsonAvailable() { return true; }

std::string solveResultJson(const fit::Problem& p, const SolveResult& result) {
  Json out;
  out["file"] = result.file;
  out["fitType"] = static_cast<int>(p.fitType);
  out["fitTypeName"] = fitTypeName(p.fitType);
  out["end"] = endName(result);
  if (result.end == fit::SearchEnd::EvaluationError)
    out["evaluationError"] = std::string(result.run.evalError.view());
  out["iterations"] = result.run.iteration;
  out["evaluations"] = result.run.objectiveCount;
  out["maxIter"] = p.maxIter;
  out["tol"] = p.tol;
  out["variable"] = p.constants[fit::independentSlot].name;
  out["constants"] = constantList(p, result.run);
  if (fit::isFunctionFit(p.fitType))
    addFitFigures(p, result, out);
  else
    addSolutionFigures(p, result, out);
  // Texts of the problem are code page 437 bytes: anything else than ASCII is replaced rather
  // than refused.
  return out.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

#else

bool jsonAvailable() { return false; }
std::string solveResultJson(const fit::Problem&, const SolveResult&) { return {}; }

#endif

}  // namespace vexa::app
