// The points of a fit, for native_fit: runs the search of `vexa --solve FILE.fit` (a function
// fit, with the same tolerance digit and iteration limit) and writes the rows it fitted and
// every point at which it evaluated the objective, with the objective there, as exact hex
// numbers.
//
//   fit_points --decay OUT.fit               writes the 2000-row decay problem of the benchmarks
//   fit_points FILE.fit OUT.points [--tol-digit D] [--max-iter N]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/decay_problem.h"
#include "files/data_file.h"
#include "fit/compiler.h"
#include "fit/objective.h"
#include "fit/search.h"
#include "plot/graph_settings.h"

namespace {

using namespace vexa;

// Returns 1 so that a caller can print the message and leave with a failing exit status in one
// statement, as in return fail(...).
int fail(const std::string& message) {
  std::fprintf(stderr, "fit_points: %s\n", message.c_str());
  return 1;
}

int writeDecay(const char* path) {
  fit::Problem p;
  bench::placeDecayFit(p);
  plot::GraphSettings g;
  std::ofstream out(path, std::ios::binary);
  out << files::dataFileText(p, g);
  // A failed open leaves the stream in a failed state and the write then does nothing, so this one
  // test covers both.
  return out ? 0 : fail(std::string("cannot write ") + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--decay") return writeDecay(argv[2]);
  if (argc < 3) return fail("usage: fit_points FILE.fit OUT.points [--tol-digit D] [--max-iter N]");
  fit::Problem p;
  plot::GraphSettings g;
  std::ifstream in(argv[1], std::ios::binary);
  if (files::readDataText(in, p, g) != files::DataFileRead::Complete)
    return fail(std::string("cannot read ") + argv[1]);
  // Options are read in pairs after the file, so they override its settings: with --tol-digit 9
  // --max-iter 50, i is 3 and then 5.
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--tol-digit")
      fit::setTolDigit(p, std::atoi(argv[i + 1]));
    else if (option == "--max-iter")
      p.maxIter = std::atoi(argv[i + 1]);
    else
      return fail("unknown option " + option);
  }
  if (!fit::isFunctionFit(p.fitType)) return fail("not a function fit");
  fit::Program program;
  fit::ErrorPosition where;
  if (fit::compileText(p, p.functionLines, program, where) != 0) return fail("syntax error");
  fit::FitRun run;
  if (!fit::prepareSearch(p, run)) return fail("no marked constants");

  std::vector<std::vector<Real>> points;
  fit::SearchHooks hooks;
  // The hook holds points by reference, so points must outlive the search. Each call copies the
  // first fitVarCount coordinates and appends the objective: three marked constants give four
  // numbers per entry.
  hooks.evaluated = [&points](const fit::FitRun& r) {
    std::vector<Real> point(r.fitPoint.begin(), r.fitPoint.begin() + r.fitVarCount);
    point.push_back(r.result);
    points.push_back(point);
  };
  const fit::SearchEnd end = fit::runSearch(p, program, run, hooks);
  // The output is opened only after this check, so a search that stops early leaves an existing
  // file untouched.
  if (end != fit::SearchEnd::Finished) return fail("the search did not finish");

  std::FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) return fail(std::string("cannot write ") + argv[2]);
  std::string function;
  // The lines are joined with nothing between them: "a+" and "b*x" become "a+b*x", on one line of
  // the output.
  for (const std::string& line : p.functionLines) function += line;
  std::fprintf(out, "function %s\n", function.c_str());
  std::fprintf(out, "residuals %s\n",
               fit::residualsOf(p.fitType) == fit::Residuals::Relative ? "relative" : "absolute");
  std::fprintf(out, "variables %d", run.fitVarCount);
  // k counts the fitted variables, not the slots of p.constants; fitVarSlot gives the slot that
  // holds the name.
  for (int k = 0; k < run.fitVarCount; ++k)
    std::fprintf(out, " %s",
                 p.constants[static_cast<std::size_t>(run.fitVarSlot[static_cast<std::size_t>(k)])]
                     .name.c_str());
  const fit::RowRange rows = fit::fittingRows(p);
  // The leading newline ends the variables line, which the loop above leaves open.
  std::fprintf(out, "\nrows %d\n", rows.count());
  // Both ends of the range are included. %a loses no bits: 0.5 is typically written as 0x1p-1 and
  // reads back as the same double.
  for (int i = rows.first; i <= rows.last; ++i)
    std::fprintf(out, "%a %a\n", p.data[static_cast<std::size_t>(i)].x,
                 p.data[static_cast<std::size_t>(i)].y);
  std::fprintf(out, "points %zu\n", points.size());
  for (const std::vector<Real>& point : points) {
    // The last number on each line is the objective, after the coordinates.
    for (std::size_t k = 0; k < point.size(); ++k)
      std::fprintf(out, k == 0 ? "%a" : " %a", point[k]);
    std::fprintf(out, "\n");
  }
  std::printf("%d iterations, %zu evaluations\n", run.iteration, points.size());
  // fclose writes out what is still buffered, so a failure of that last write also gives exit
  // status 1.
  return std::fclose(out) == 0 ? 0 : fail("write error");
}
