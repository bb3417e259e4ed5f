// The accuracy table of NIST's nonlinear regression problems: every problem of examples/nist
// from both starts, fitted by the engine (the simplex, then the polish), against the certified
// values. For each run: the log relative error (LRE, the number of correct significant digits,
// the least over the parameters) of the simplex's result and of the polished one, the LRE of
// the standard errors against the certified standard deviations, the iterations, the time of
// each stage, and how the polish ended.
//
//   nist_accuracy [--tol DIGIT] [--max-iter N] [--repeat N] [DIRECTORY]
//
// --tol sets the simplex's tolerance to 1e-DIGIT (9 by default), --max-iter its iteration limit
// (9999999), --repeat times each stage N times and takes the fastest (3).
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

#include "fit/compiler.h"
#include "fit/polish.h"
#include "fit/search.h"
#include "fit/uncertainty.h"
#include "graph/graph_settings.h"
#include "work/data_file.h"

namespace {

using namespace vexa;

constexpr double MAX_LRE = 11;  // NIST certifies 11 significant digits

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

// -log10 of the relative error, between 0 and MAX_LRE.
double lre(double value, double certified) {
  const double relative = std::fabs(value - certified) / std::fabs(certified);
  if (!(relative > 0)) return relative == 0 ? MAX_LRE : 0;
  return std::clamp(-std::log10(relative), 0.0, MAX_LRE);
}

double leastLre(const std::vector<double>& values, const std::vector<double>& certified) {
  double least = MAX_LRE;
  for (std::size_t k = 0; k < certified.size(); ++k)
    least = std::min(least, lre(values[k], certified[k]));
  return least;
}

bool readProblem(const std::filesystem::path& path, fit::Problem& p) {
  std::ifstream in(path, std::ios::binary);
  graph::GraphSettings g;
  fit::resetProblem(p);
  return in && work::readDataText(in, p, g) == work::DataFileRead::Complete;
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
  std::vector<double> searchedPoint, polishedPoint;
};

// One problem from one start: the simplex, then the polish, each timed as the fastest of
// `repeat` runs from the same start.
Run runProblem(const fit::Problem& start, const Certified& c, int repeat) {
  Run r;
  fit::Problem p = start;
  fit::CompiledFunction code;
  fit::ErrorPosition where;
  if (fit::compileText(p, p.functionLines, code, where) != 0) return r;
  fit::toPostfix(code);
  const fit::Problem compiled = p;

  fit::FitRun searched;
  fit::FitPoint startPoint{};
  r.simplexMs = 1e300;
  for (int k = 0; k < repeat; ++k) {
    p = compiled;
    fit::FitRun run;
    fit::collectFitVariables(p, run);
    startPoint = run.fitPoint;
    const auto t0 = std::chrono::steady_clock::now();
    const fit::SearchEnd end = fit::runSearch(p, code, run, {});
    r.simplexMs = std::min(r.simplexMs, millisecondsSince(t0));
    if (end == fit::SearchEnd::EvaluationError) {
      run.fitPoint = run.fitBest;
      for (int j = 0; j < run.fitVarCount; ++j)
        p.constants[static_cast<std::size_t>(run.fitVarSlot[static_cast<std::size_t>(j)])].value = run.fitBest[static_cast<std::size_t>(j)];
    } else if (end != fit::SearchEnd::Finished) return r;
    searched = run;
  }
  const fit::Problem afterSearch = p;
  std::vector<double> values(c.value.size());
  for (std::size_t k = 0; k < values.size(); ++k) values[k] = searched.fitPoint[k];
  r.simplexLre = leastLre(values, c.value);
  r.searchedPoint = values;
  r.iterations = searched.iteration;

  fit::FitRun polished;
  r.polishMs = 1e300;
  for (int k = 0; k < repeat; ++k) {
    p = afterSearch;
    fit::FitRun run = searched;
    const auto t0 = std::chrono::steady_clock::now();
    fit::PolishSettings ps;
    if (const char* e = std::getenv("FACTOR")) ps.stepBound = std::atof(e);
    if (const char* e = std::getenv("FTOL")) ps.ftol = std::atof(e);
    if (const char* e = std::getenv("XTOL")) ps.xtol = std::atof(e);
    if (const char* e = std::getenv("REFINE")) ps.maxRefinements = std::atoi(e);
    r.polish = fit::polishSearchResult(p, code, run, startPoint, ps);
    r.polishMs = std::min(r.polishMs, millisecondsSince(t0));
    polished = run;
  }
  for (std::size_t k = 0; k < values.size(); ++k) values[k] = polished.fitPoint[k];
  r.polishedLre = leastLre(values, c.value);
  r.polishedPoint = values;
  if (std::getenv("FROM_START")) {
    p = compiled;
    fit::FitRun run;
    fit::collectFitVariables(p, run);
    const fit::PolishResult pr = fit::polishFit(p, code, run);
    for (std::size_t k = 0; k < values.size(); ++k) values[k] = run.fitPoint[k];
    std::printf("  from start: LRE %.1f end %d it %d\n", leastLre(values, c.value), static_cast<int>(pr.end), pr.jacobians);
  }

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

const char* shortEnd(fit::PolishEnd end) {
  switch (end) {
    case fit::PolishEnd::SumConverged: return "ftol";
    case fit::PolishEnd::PointConverged: return "xtol";
    case fit::PolishEnd::SumAndPointConverged: return "ftol+xtol";
    case fit::PolishEnd::Orthogonal: return "gtol";
    case fit::PolishEnd::EvaluationLimit: return "maxfev";
    case fit::PolishEnd::NoFurtherReduction: return "ftol-round";
    case fit::PolishEnd::NoFurtherChange: return "xtol-round";
    case fit::PolishEnd::OrthogonalToRounding: return "gtol-round";
    case fit::PolishEnd::DerivativesNotFinite: return "deriv-inf";
    case fit::PolishEnd::FaultBarrier: return "faults";
    case fit::PolishEnd::NotBuilt: return "not-built";
    default: return "other";
  }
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
      std::fprintf(stderr, "usage: %s [--tol DIGIT] [--max-iter N] [--repeat N] [--verbose] [DIRECTORY]\n",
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
  std::printf("%-9s %5s %7s %7s %6s %6s %5s %5s %9s %9s %6s %9s  %-11s %s\n", "problem", "start",
              "LRE-sx", "LRE", "LRE-sd", "iter", "lm-it", "nfev", "sx-ms", "lm-ms", "ratio",
              "cond", "polish", "uncertainties");
  int atLeast[2][3] = {};
  int deviationsAt4 = 0, runs = 0, wrongSuccess = 0;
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
      p.tol = std::pow(10.0, -tolDigit);
      p.tolDigit = static_cast<char>('0' + tolDigit);
      p.maxIter = static_cast<std::int32_t>(maxIter);
      const Run r = runProblem(p, c, repeat);
      ++runs;
      if (!r.ok) {
        std::printf("%-9s %5d  the simplex did not finish\n", c.name.c_str(), start);
        continue;
      }
      const double ratio = r.polishMs / r.simplexMs;
      worstRatio = std::max(worstRatio, ratio);
      for (int level = 0; level < 3; ++level)
        if (r.polishedLre >= 4 + 2 * level) ++atLeast[start - 1][level];
      if (r.deviationLre >= 4) ++deviationsAt4;
      const bool wrong = fit::polishConverged(r.polish.end) && r.polishedLre < 4;
      if (wrong) ++wrongSuccess;
      char deviation[16] = "-";
      if (r.deviationLre >= 0) std::snprintf(deviation, sizeof deviation, "%.1f", r.deviationLre);
      std::printf("%-9s %5d %7.1f %7.1f %6s %6d %5d %5d %9.3f %9.3f %6.3f %9.2e  %-11s %s%s\n",
                  c.name.c_str(), start, r.simplexLre, r.polishedLre, deviation, r.iterations,
                  r.polish.jacobians, r.polish.evaluations, r.simplexMs, r.polishMs, ratio,
                  r.condition, shortEnd(r.polish.end), fit::covarianceStatusText(r.covariance),
                  wrong ? "  WRONG ANSWER REPORTED AS CONVERGED" : "");
      if (verbose) {
        std::printf("    simplex:");
        for (double v : r.searchedPoint) std::printf(" %.10g", v);
        std::printf("\n    refinements %d, orthogonality %.3g, lmder info %d, second start %d, faults %d\n    polished:", r.polish.refinements, r.polish.orthogonality, r.polish.info, r.polish.secondStart ? 1 : 0, r.polish.rejectedFaults);
        for (double v : r.polishedPoint) std::printf(" %.10g", v);
        std::printf("\n");
      }
    }
  }
  std::printf("\nruns: %d\n", runs);
  for (int start = 1; start <= 2; ++start)
    std::printf("start %d: LRE >= 4 / 6 / 8 on %d / %d / %d problems\n", start,
                atLeast[start - 1][0], atLeast[start - 1][1], atLeast[start - 1][2]);
  std::printf("standard errors to LRE >= 4: %d runs\n", deviationsAt4);
  std::printf("converged on a wrong answer (LRE < 4): %d runs\n", wrongSuccess);
  std::printf("largest ratio of polish time to simplex time: %.3f\n", worstRatio);
  return 0;
}
