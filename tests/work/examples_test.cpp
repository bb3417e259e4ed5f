// The example problems of examples/: each reads with ^R and shows its model, start values and
// data; the NIST problems' models give the certified residuals at the certified parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/real_format.h"
#include "files/data_file.h"
#include "fit/compiler.h"
#include "fit/evaluator.h"
#include "fit/objective.h"
#include "fit/problem.h"
#include "fit/search.h"
#include "plot/graph_settings.h"
#include "tests/fit/reference_evaluator.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_tree.h"
#include "tests/support/vexa_run.h"

namespace vexa::testing {
namespace {

namespace fs = std::filesystem;
using fit::problem;

const fs::path kExamples = VEXA_EXAMPLES_DIR;

// The extension is given with its dot. Subdirectories are not entered, so a search of the examples
// directory leaves out the files in nist/.
std::vector<fs::path> filesIn(const fs::path& dir, const std::string& extension) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == extension) files.push_back(entry.path());
  // A directory is walked in no specified order; sorting makes the order of the runs repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

struct Read {
  fit::Problem p;
  plot::GraphSettings g;
  files::DataFileRead result;
  explicit Read(const fs::path& file) {
    fit::resetProblem(p);
    std::ifstream in(file, std::ios::binary);
    result = files::readDataText(in, p, g);
  }
};

// The certified values of a NIST problem: its .cert file as key -> the words after it.
std::multimap<std::string, std::vector<std::string>> certified(const fs::path& file) {
  // A multimap, because the key "parameter" occurs once for each parameter. Entries with equal
  // keys keep the order in which they were added, and the test relies on that to match them with
  // the constant slots.
  std::multimap<std::string, std::vector<std::string>> values;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    std::vector<std::string> rest;
    for (std::string w; words >> w;) rest.push_back(w);
    values.emplace(key, rest);
  }
  return values;
}

// The working directory of a run, put back afterwards.
struct InDirectory {
  // The member is initialised before the constructor body runs, so it holds the old directory when
  // the body changes it. The destructor restores it even when a failed ASSERT leaves the test
  // early.
  fs::path previous = fs::current_path();
  explicit InDirectory(const fs::path& dir) { fs::current_path(dir); }
  ~InDirectory() { fs::current_path(previous); }
};

TEST(Examples, EveryNistProblemGivesItsCertifiedResidualAtItsCertifiedValues) {
  const std::vector<fs::path> files = filesIn(kExamples / "nist", ".fit");
  ASSERT_EQ(files.size(), 52u);  // 26 problems from two start values each
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    Read r(file);
    ASSERT_EQ(r.result, files::DataFileRead::Complete);
    std::string name = file.stem().string();
    name = name.substr(0, name.rfind("-start"));
    const auto cert = certified(kExamples / "nist" / (name + ".cert"));
    ASSERT_EQ(cert.find("dataset")->second.at(0), name);
    ASSERT_EQ(std::to_string(r.p.dataCount), cert.find("observations")->second.at(0));

    // Every parameter is marked, in slots 1.. in order.
    int k = 1;
    auto [first, last] = cert.equal_range("parameter");
    for (auto it = first; it != last; ++it, ++k) {
      fit::Constant& c = r.p.constants[static_cast<std::size_t>(k)];
      EXPECT_EQ(c.name, it->second.at(0));
      EXPECT_EQ(c.fitMark, '*');
      c.value = std::stod(it->second.at(1));
    }
    fit::Program code;
    fit::ErrorPosition where;
    ASSERT_EQ(fit::compileText(r.p, r.p.functionLines, code, where), 0);
    Real sum = 0;
    Real largest = 0;
    for (int row = 1; row <= r.p.dataCount; ++row) {
      const fit::DataPair& pair = r.p.data[static_cast<std::size_t>(row)];
      fit::EvalError error;
      const Real residual = pair.y - fit::evaluateFunction(r.p, code, pair.x, error);
      ASSERT_TRUE(error.empty()) << error.view();
      sum += residual * residual;
      largest = std::max(largest, std::abs(pair.y));
    }
    // Compared as root sums of squares: the data file keeps 10 significant digits, so nearly
    // exact problems meet the data's rounding; a wrong model misses by the size of the data.
    const Real expected = std::stod(cert.find("residual_sum_of_squares")->second.at(0));
    EXPECT_NEAR(std::sqrt(sum), std::sqrt(expected),
                1e-6 * std::sqrt(expected) + 1e-9 * largest * std::sqrt(r.p.dataCount));
  }
}

// The objective of p's search at the constants' values now as the plain model of the evaluator
// gives it: each row's value from the code run byte by byte, the residuals added in row order;
// for the minimum and the maximum, f or -f at the search variable.
struct PlainObjective {
  Real value = 0;
  std::string error;
};

PlainObjective plainObjective(const fit::Problem& p, const fit::Program& program) {
  PlainObjective plain;
  if (!fit::isFunctionFit(p.fitType)) {
    const fit::testing::ReferenceOutcome o =
        fit::testing::referenceEvaluate(p, program.code, p.constants[fit::searchSlot].value);
    plain.value = p.fitType == fit::FitType::FindMaximum ? -o.value : o.value;
    plain.error = o.error;
    return plain;
  }
  const fit::RowRange rows = fit::fittingRows(p);
  for (int i = rows.first; i <= rows.last; ++i) {
    const fit::DataPair& d = p.data[static_cast<std::size_t>(i)];
    const fit::testing::ReferenceOutcome o = fit::testing::referenceEvaluate(p, program.code, d.x);
    if (!o.error.empty()) {
      plain.error = o.error;
      return plain;
    }
    Real r = o.value - d.y;
    if (p.fitType == fit::FitType::NormalisedFit && d.y != 0) r = r / d.y;
    if (const Real* sigma = fit::fittingSigma(p)) r = r / sigma[i - rows.first];
    plain.value = plain.value + r * r;
  }
  return plain;
}

TEST(Examples, EverySearchEvaluatesThePlainObjectiveAtEveryPoint) {
  // Every example and NIST problem from both starts: at each point the search evaluates, the
  // objective has the bits of the plain row-by-row model, so every step, the iterations and
  // the constants found are those of the plain evaluation.
  std::vector<fs::path> files = filesIn(kExamples, ".fit");
  for (const fs::path& file : filesIn(kExamples / "nist", ".fit")) files.push_back(file);
  ASSERT_EQ(files.size(), 57u);
  int searched = 0;
  long compared = 0;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    Read r(file);
    ASSERT_EQ(r.result, files::DataFileRead::Complete);
    fit::Program program;
    fit::ErrorPosition where;
    ASSERT_EQ(fit::compileText(r.p, r.p.functionLines, program, where), 0);
    fit::FitRun run;
    ASSERT_TRUE(fit::prepareSearch(r.p, run));
    long evaluations = 0, differing = 0;
    fit::SearchHooks hooks;
    hooks.evaluated = [&](const fit::FitRun& at) {
      ++evaluations;
      const PlainObjective plain = plainObjective(r.p, program);
      if (std::bit_cast<std::uint64_t>(at.result) != std::bit_cast<std::uint64_t>(plain.value) ||
          at.evalError.view() != plain.error)
        ++differing;
    };
    fit::runSearch(r.p, program, run, hooks);
    EXPECT_EQ(differing, 0) << "of " << evaluations;
    searched += evaluations > 0;
    compared += evaluations;
  }
  EXPECT_EQ(searched, 56);  // all but the solve type
  EXPECT_GT(compared, 20000);
}

TEST(Examples, EveryNistProblemReadsWithCtrlRAndShowsItsModelStartValuesAndData) {
  const InDirectory in(kExamples / "nist");
  for (const fs::path& file : filesIn(kExamples / "nist", ".fit")) {
    const std::string name = file.filename().string();
    SCOPED_TRACE(name);
    const Read expected(file);
    const std::string open = "{^R}" + name + "{Enter}";
    VexaRun run = runVexa(open);
    EXPECT_EQ(rowTrimmed(run.screen, 8), "^R.   Read from disk file : " + name);
    for (int k = 0; k < 10; ++k)
      EXPECT_EQ(rowTrimmed(run.screen, 14 + k),
                expected.p.functionLines[static_cast<std::size_t>(k)]);
    EXPECT_EQ(rowText(run.screen, 3, 20, 47), "1. Function fit (absolute)  ");

    run = runVexa(open + "?");
    const int n = expected.p.constantCount;
    EXPECT_EQ(rowTrimmed(run.screen, 1),
              " Assign values to the " + std::to_string(n) + " constants");
    for (int k = 1; k <= n && k <= 9; ++k) {
      const fit::Constant& c = expected.p.constants[static_cast<std::size_t>(k)];
      EXPECT_EQ(rowTrimmed(run.screen, 4 + k),
                "    " + std::to_string(k) + ".      " + c.name +
                    "* = " + core::formatReal(c.value, 0, problem.realFormat, true));
    }

    run = runVexa(open + "{^D}");
    const fit::DataPair& pair = expected.p.data[1];
    EXPECT_EQ(rowText(run.screen, 5, 1, 51), [&] {
      std::string row = "    1.      " + core::formatReal(pair.x, 0, problem.realFormat, true);
      row.resize(32, ' ');
      row += core::formatReal(pair.y, 0, problem.realFormat, true);
      row.resize(51, ' ');
      return row;
    }());
    EXPECT_EQ(problem.dataCount, expected.p.dataCount);
  }
}

TEST(Examples, TheExampleProblemsAreDataFilesAsTheProgramWritesThem) {
  const std::vector<fs::path> files = filesIn(kExamples, ".fit");
  EXPECT_GE(files.size(), 5u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const Read r(file);
    ASSERT_EQ(r.result, files::DataFileRead::Complete);
    EXPECT_EQ(files::dataFileText(r.p, r.g), fileText(file.string()));
    fit::Problem p = r.p;
    fit::Program code;
    fit::ErrorPosition where;
    EXPECT_EQ(fit::compileText(p, p.functionLines, code, where), 0);
    EXPECT_GT(p.constantCount, 0);
  }
  // The plain text data files give rows to the data editor's reader.
  for (const fs::path& file : filesIn(kExamples, ".txt")) {
    SCOPED_TRACE(file.filename().string());
    const InDirectory in(kExamples);
    runVexa("{^D}{^R}a" + file.filename().string() + "{Enter}{^Q}");
    EXPECT_GE(problem.dataCount, 10);
  }
}

}  // namespace
}  // namespace vexa::testing
