// The accuracy table of NIST's nonlinear regression problems: every problem of examples/nist
// from both starts, fitted by the engine (the simplex, then the polish), against the certified
// values. For each run, one row of a markdown table: the log relative error (LRE, the number of
// correct significant digits, the least over the parameters) of the simplex's result and of the
// polished one, the LRE of the standard errors against the certified standard deviations, the
// iterations and the time of each stage, and how the polish ended. --verbose adds the points.
//
//   nist_accuracy [--tol DIGIT] [--max-iter N] [--repeat N] [DIRECTORY]
//
// --tol sets the simplex's tolerance to 1e-DIGIT (9 by default), --max-iter its iteration limit
// (9999999), --repeat times each stage N times and takes the fastest (3). DIRECTORY holds the
// NAME.cert and NAME-start1.fit, NAME-start2.fit files (examples/nist by default).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/data_file.h"
#include "fit/compiler.h"
#include "fit/polish.h"
#include "fit/search.h"
#include "fit/uncertainty.h"
#include "plot/graph_settings.h"

namespace {

using namespace vexa;

constexpr double kMaxLre = 11;  // NIST certifies 11 significant digits

struct Certified {
  std::string name;
  std::vector<double> value, deviation;
};

// Reads NAME.cert (see examples/nist/README.md); false when it cannot be read.
bool readCertified(const std::filesystem::path& path, Certified& c) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "dataset") {
      words >> c.name;
    } else if (key == "parameter") {
      std::string name;
      double value = 0, deviation = 0;
      words >> name >> value >> deviation;
      c.value.push_back(value);
      c.deviation.push_back(deviation);
    }
  }
  return !c.name.empty() && !c.value.empty();
}

// -log10 of the relative error, between 0 and kMaxLre.
double lre(double value, double certified) {
  const double relative = std::fabs(value - certified) / std::fabs(certified);
  if (!(relative > 0)) return relative == 0 ? kMaxLre : 0;
  return std::clamp(-std::log10(relative), 0.0, kMaxLre);
}

double leastLre(const std::vector<double>& values, const std::vector<double>& certified) {
  double least = kMaxLre;
  for (std::size_t k = 0; k < certified.size(); ++k)
    least = std::min(least, lre(values[k], certified[k]));
  return least;
}

bool readProblem(const std::filesystem::path& path, fit::Problem& p) {
  std::ifstream in(path, std::ios::binary);
  plot::GraphSettings g;
  fit::resetProblem(p);
  return in && files::readDataText(in, p, g) == files::DataFileRead::Complete;
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

struct Run {
  double simplexLre = 0, polishedLre = 0, deviationLre = -1;  // -1: no standard errors
  int iterations = 0;
  fit::PolishResult polish;
  fit::CovarianceStatus covariance = fit::CovarianceStatus::NotAFit;
  double condition = 0;
  double simplexMs = 0, polishMs = 0;
  bool ok = false;
  bool simplexError = false;  // the simplex ended in an evaluation error: its best point counts
  std::vector<double> searchedPoint, polishedPoint;
};

// One problem from one start: the simplex, then the polish, each timed as the fastest of
// `repeat` runs from the same start.
Run runProblem(const fit::Problem& start, const Certified& c, int repeat) {
  Run r;
  fit::Problem p = start;
  fit::Program code;
  fit::ErrorPosition where;
  if (fit::compileText(p, p.functionLines, code, where) != 0) return r;
  const fit::Problem compiled = p;

  fit::FitRun searched;
  fit::FitPoint startPoint{};
  fit::SearchEnd searchEnd = fit::SearchEnd::Finished;
  r.simplexMs = 1e300;
  for (int k = 0; k < repeat; ++k) {
    p = compiled;
    fit::FitRun run;
    fit::collectFitVariables(p, run);
    startPoint = run.fitPoint;
    const auto t0 = std::chrono::steady_clock::now();
    const fit::SearchEnd end = fit::runSearch(p, code, run, {});
    r.simplexMs = std::min(r.simplexMs, millisecondsSince(t0));
    searchEnd = end;
    searched = run;
  }
  const fit::Problem afterSearch = p;
  std::vector<double> values(c.value.size());
  const fit::FitPoint& searchedPoint =
      searchEnd == fit::SearchEnd::Finished ? searched.fitPoint : searched.fitBest;
  for (std::size_t k = 0; k < values.size(); ++k) values[k] = searchedPoint[k];
  r.simplexError = searchEnd == fit::SearchEnd::EvaluationError;
  r.simplexLre = leastLre(values, c.value);
  r.searchedPoint = values;
  r.iterations = searched.iteration;

  fit::FitRun polished;
  r.polishMs = 1e300;
  for (int k = 0; k < repeat; ++k) {
    p = afterSearch;
    fit::FitRun run = searched;
    const auto t0 = std::chrono::steady_clock::now();
    r.polish = fit::polishSearchResult(p, code, run, searchEnd, startPoint);
    r.polishMs = std::min(r.polishMs, millisecondsSince(t0));
    polished = run;
  }
  for (std::size_t k = 0; k < values.size(); ++k) values[k] = polished.fitPoint[k];
  r.polishedLre = leastLre(values, c.value);
  r.polishedPoint = values;
  const fit::Uncertainties u = fit::fitUncertainties(p, code, polished);
  r.covariance = u.status;
  r.condition = u.condition;
  if (u.status == fit::CovarianceStatus::Computed) {
    for (std::size_t k = 0; k < values.size(); ++k) values[k] = u.standardError[k];
    r.deviationLre = leastLre(values, c.deviation);
  }
  r.ok = true;
  return r;
}

// How the polish ended, in a word or two.
const char* shortEnd(fit::PolishEnd end) {
  switch (end) {
    case fit::PolishEnd::SumConverged: return "ftol";
    case fit::PolishEnd::PointConverged: return "xtol";
    case fit::PolishEnd::SumAndPointConverged: return "ftol+xtol";
    case fit::PolishEnd::Orthogonal: return "gtol";
    case fit::PolishEnd::EvaluationLimit: return "evaluation limit";
    case fit::PolishEnd::NoFurtherReduction: return "sum at rounding";
    case fit::PolishEnd::NoFurtherChange: return "step at rounding";
    case fit::PolishEnd::OrthogonalToRounding: return "gradient at rounding";
    case fit::PolishEnd::DerivativesNotFinite: return "derivatives not finite";
    case fit::PolishEnd::FaultBarrier: return "faults";
    case fit::PolishEnd::Undetermined: return "undetermined";
    case fit::PolishEnd::NotBuilt: return "not built";
    default: return fit::polishEndText(end);
  }
}

void printPoint(const char* label, const std::vector<double>& point) {
  std::printf("    %s:", label);
  for (double v : point) std::printf(" %.10g", v);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  int tolDigit = 9;
  long maxIter = 9999999;
  int repeat = 3;
  bool verbose = false;
  std::filesystem::path directory = VEXA_EXAMPLES_DIR "/nist";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--tol" && i + 1 < argc) {
      tolDigit = std::atoi(argv[++i]);
    } else if (arg == "--max-iter" && i + 1 < argc) {
      maxIter = std::atol(argv[++i]);
    } else if (arg == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--verbose") {
      verbose = true;
    } else if (arg.rfind("--", 0) == 0) {
      std::fprintf(stderr,
                   "usage: %s [--tol DIGIT] [--max-iter N] [--repeat N] [--verbose] [DIRECTORY]\n",
                   argv[0]);
      return 2;
    } else {
      directory = arg;
    }
  }
  if (!fit::polishAvailable())
    std::printf("note: this build has no polish (MINPACK was not found); LRE after it = before\n");

  std::vector<std::filesystem::path> certs;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    if (entry.path().extension() == ".cert") certs.push_back(entry.path());
  std::sort(certs.begin(), certs.end());
  if (certs.empty()) {
    std::fprintf(stderr, "no .cert files in %s\n", directory.c_str());
    return 1;
  }

  std::printf("simplex tol 1e-%d, iteration limit %ld; times are the fastest of %d runs\n\n",
              tolDigit, maxIter, repeat);
  std::printf(
      "| problem | start | LRE simplex | LRE | LRE sd | simplex it | polish it | simplex ms "
      "| polish ms | ratio | polish end |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
  int atLeast[2][3] = {};
  int deviationsAt4 = 0, runs = 0, wrongSuccess = 0, slower = 0;
  double worstRatio = 0;
  for (const auto& certPath : certs) {
    Certified c;
    if (!readCertified(certPath, c)) {
      std::fprintf(stderr, "cannot read %s\n", certPath.c_str());
      return 1;
    }
    for (int start = 1; start <= 2; ++start) {
      const auto fitPath = directory / (c.name + "-start" + std::to_string(start) + ".fit");
      fit::Problem p;
      if (!readProblem(fitPath, p)) {
        std::fprintf(stderr, "cannot read %s\n", fitPath.c_str());
        return 1;
      }
      fit::setTolDigit(p, tolDigit);
      p.maxIter = static_cast<std::int32_t>(maxIter);
      const Run r = runProblem(p, c, repeat);
      ++runs;
      if (!r.ok) {
        std::printf("| %s | %d | the function does not compile |\n", c.name.c_str(), start);
        continue;
      }
      const double ratio = r.polishMs / r.simplexMs;
      worstRatio = std::max(worstRatio, ratio);
      if (ratio >= 1) ++slower;
      for (int level = 0; level < 3; ++level)
        if (r.polishedLre >= 4 + 2 * level) ++atLeast[start - 1][level];
      if (r.deviationLre >= 4) ++deviationsAt4;
      const bool wrong = fit::polishConverged(r.polish.end) && r.polishedLre < 4;
      if (wrong) ++wrongSuccess;
      char deviation[16] = "-";
      if (r.deviationLre >= 0) std::snprintf(deviation, sizeof deviation, "%.1f", r.deviationLre);
      std::string end = shortEnd(r.polish.end);
      if (r.polish.secondStart) end += ", from the start values";
      if (r.covariance != fit::CovarianceStatus::Computed)
        end += std::string("; ") + fit::covarianceStatusText(r.covariance);
      if (wrong) end += "; WRONG ANSWER REPORTED AS CONVERGED";
      std::printf("| %s | %d | %.1f | %.1f | %s | %d%s | %d | %.3f | %.3f | %.2f | %s |\n",
                  c.name.c_str(), start, r.simplexLre, r.polishedLre, deviation, r.iterations,
                  r.simplexError ? "*" : "", r.polish.jacobians, r.simplexMs, r.polishMs, ratio,
                  end.c_str());
      if (verbose) {
        printPoint("simplex", r.searchedPoint);
        printPoint("polished", r.polishedPoint);
        std::printf(
            "    lmder info %d, %d evaluations, %d Newton steps, %d faults, "
            "orthogonality %.3g, condition %.3g\n",
            r.polish.info, r.polish.evaluations, r.polish.refinements, r.polish.rejectedFaults,
            r.polish.orthogonality, r.condition);
      }
    }
  }
  std::printf("\n* the simplex ended in an evaluation error; its best point counts\n");
  std::printf("\nruns: %d\n", runs);
  for (int start = 1; start <= 2; ++start)
    std::printf("start %d: LRE >= 4 / 6 / 8 on %d / %d / %d problems\n", start,
                atLeast[start - 1][0], atLeast[start - 1][1], atLeast[start - 1][2]);
  std::printf("standard errors to LRE >= 4: %d runs\n", deviationsAt4);
  std::printf("converged on a wrong answer (LRE < 4): %d runs\n", wrongSuccess);
  std::printf("polish slower than the simplex: %d runs; largest ratio %.2f\n", slower, worstRatio);
  return 0;
}
