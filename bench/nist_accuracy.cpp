// The accuracy table of NIST's nonlinear regression problems: every problem of examples/nist
// from both starts, fitted by the engine as --refine fits it (the polish from the start values,
// the search only when that falls short), against the certified values. For each run, one row
// of a markdown table: the log relative error (LRE, the number of correct significant digits,
// the least over the parameters) of the result and of its standard errors against the certified
// standard deviations, the iterations of the polish and of the search (where it ran), the time
// and how the polish ended. --verbose adds the points. The exit code is 1 when a run reports
// convergence on a wrong answer.
//
//   nist_accuracy [--tol DIGIT] [--max-iter N] [--repeat N] [DIRECTORY]
//
// --tol sets the search's tolerance to 1e-DIGIT, --max-iter its iteration limit (the files' own
// by default), --repeat times each run N times and takes the fastest (3). DIRECTORY holds the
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
#include "fit/refine.h"
#include "fit/search.h"
#include "fit/uncertainty.h"
#include "plot/graph_settings.h"

namespace {

using namespace vexa;

constexpr double kMaxLre = 11;  // NIST certifies 11 significant digits

// The two vectors run in parallel, one entry per parameter line in file order. runProblem()
// compares entry k with variable k of the fit point, so the certificate must list its parameters
// in the order in which the fit collects its variables.
struct Certified {
  std::string name;
  std::vector<double> value, deviation;
};

// Reads NAME.cert (see examples/nist/README.md); false when it cannot be read.
bool readCertified(const std::filesystem::path& path, Certified& c) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  // A line that starts with another key, or an empty one, is passed over, so the file may carry
  // other text.
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "dataset") {
      words >> c.name;
    } else if (key == "parameter") {
      std::string name;
      double value = 0, deviation = 0;
      // A number that is absent or unreadable leaves 0 here, and the parameter is still added,
      // which keeps the two vectors equally long.
      words >> name >> value >> deviation;
      c.value.push_back(value);
      c.deviation.push_back(deviation);
    }
  }
  // An opened file still fails without a dataset name, which main() needs to build the paths of
  // the .fit files, or without a parameter to compare.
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

// The steady clock is not moved by changes of the system time, so a difference cannot come out
// negative.
double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

struct Run {
  double lre = 0, deviationLre = -1;  // -1: no standard errors
  fit::RefineResult refined;
  fit::CovarianceStatus covariance = fit::CovarianceStatus::NotAFit;
  double condition = 0;
  double ms = 0;
  bool ok = false;
  std::vector<double> point;
};

// One problem from one start: the refined fit, timed as the fastest of `repeat` runs.
Run runProblem(const fit::Problem& start, const Certified& c, int repeat) {
  Run r;
  fit::Problem p = start;
  fit::Program code;
  fit::ErrorPosition where;
  if (fit::compileText(p, p.functionLines, code, where) != 0) return r;
  const fit::Problem compiled = p;

  fit::FitRun refined;
  r.ms = 1e300;
  for (int k = 0; k < repeat; ++k) {
    p = compiled;
    fit::FitRun run;
    fit::collectFitVariables(p, run);
    const auto t0 = std::chrono::steady_clock::now();
    r.refined = fit::refineFit(p, code, run);
    r.ms = std::min(r.ms, millisecondsSince(t0));
    refined = run;
  }
  std::vector<double> values(c.value.size());
  for (std::size_t k = 0; k < values.size(); ++k) values[k] = refined.fitPoint[k];
  r.lre = leastLre(values, c.value);
  r.point = values;
  const fit::Uncertainties u = fit::fitUncertainties(p, code, refined);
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

// The search's figures of a run where it ran: its iterations, * when an evaluation error ended
// it; "-" where it did not run.
std::string searchIterations(const fit::RefineResult& r) {
  if (!r.searched) return "-";
  return std::to_string(r.search.iteration) +
         (r.searchEnd == fit::SearchEnd::EvaluationError ? "*" : "");
}

int main(int argc, char** argv) {
  int tolDigit = -1;  // the file's settings unless given
  long maxIter = 0;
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
  if (!fit::polishAvailable()) {
    std::fprintf(stderr, "this build has no polish (MINPACK was not found)\n");
    return 1;
  }

  std::vector<std::filesystem::path> certs;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    if (entry.path().extension() == ".cert") certs.push_back(entry.path());
  std::sort(certs.begin(), certs.end());
  if (certs.empty()) {
    std::fprintf(stderr, "no .cert files in %s\n", directory.c_str());
    return 1;
  }

  std::printf(
      "the refined fit (vexa --solve --refine); the search's settings %s; times are the "
      "fastest of %d runs\n\n",
      tolDigit < 0 && maxIter == 0 ? "of the files" : "of the command line", repeat);
  std::printf("| problem | start | LRE | LRE sd | polish it | search it | ms | polish end |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  int atLeast[2][3] = {};
  int deviationsAt4 = 0, runs = 0, wrongSuccess = 0, searched = 0;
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
      if (tolDigit >= 0) fit::setTolDigit(p, tolDigit);
      if (maxIter > 0) p.maxIter = static_cast<std::int32_t>(maxIter);
      const Run r = runProblem(p, c, repeat);
      ++runs;
      if (!r.ok) {
        std::printf("| %s | %d | the function does not compile |\n", c.name.c_str(), start);
        continue;
      }
      const fit::RefineResult& refined = r.refined;
      if (refined.searched) ++searched;
      for (int level = 0; level < 3; ++level)
        if (r.lre >= 4 + 2 * level) ++atLeast[start - 1][level];
      if (r.deviationLre >= 4) ++deviationsAt4;
      const bool wrong = fit::polishConverged(refined.polish.end) && r.lre < 4;
      if (wrong) ++wrongSuccess;
      char deviation[16] = "-";
      if (r.deviationLre >= 0) std::snprintf(deviation, sizeof deviation, "%.1f", r.deviationLre);
      std::string end = shortEnd(refined.polish.end);
      if (refined.searched)
        end += std::string(refined.fromSearch ? ", from the search's result"
                                              : ", from the start values after the search");
      if (r.covariance != fit::CovarianceStatus::Computed)
        end += std::string("; ") + fit::covarianceStatusText(r.covariance);
      if (wrong) end += "; WRONG ANSWER REPORTED AS CONVERGED";
      std::printf("| %s | %d | %.1f | %s | %d | %s | %.3f | %s |\n", c.name.c_str(), start, r.lre,
                  deviation, refined.polish.jacobians, searchIterations(refined).c_str(), r.ms,
                  end.c_str());
      if (verbose) {
        printPoint("polished", r.point);
        std::printf(
            "    lmder info %d, %d evaluations, %d Newton steps, %d faults, "
            "orthogonality %.3g, condition %.3g\n",
            refined.polish.info, refined.polish.evaluations, refined.polish.refinements,
            refined.polish.rejectedFaults, refined.polish.orthogonality, r.condition);
      }
    }
  }
  std::printf("\n* an evaluation error ended the search; its best point counts\n");
  std::printf("\nruns: %d, the search ran on %d\n", runs, searched);
  for (int start = 1; start <= 2; ++start)
    std::printf("start %d: LRE >= 4 / 6 / 8 on %d / %d / %d problems\n", start,
                atLeast[start - 1][0], atLeast[start - 1][1], atLeast[start - 1][2]);
  std::printf("standard errors to LRE >= 4: %d runs\n", deviationsAt4);
  std::printf("converged on a wrong answer (LRE < 4): %d runs\n", wrongSuccess);
  return wrongSuccess > 0 ? 1 : 0;
}
