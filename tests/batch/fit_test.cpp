// --fit FUNCTION DATA against an independent calculation: SciPy's curve_fit on three models with
// a standard deviation per point (fit_reference/make_reference.py made the stored numbers), under
// both scales of the covariance; the file's faults and the command line's with their exit codes
// and messages; the report, --save and the graph of the fitted function.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch_graph.h"
#include "batch/batch_run.h"
#include "fit/compiler.h"
#include "fit/fit_figures.h"
#include "fit/polish.h"
#include "fit/problem.h"
#include "plot/graph_settings.h"
#include "tests/batch/batch_harness.h"
#include "tests/support/temp_tree.h"

#ifdef VEXA_HAVE_JSON
#include <nlohmann/json.hpp>
#endif

namespace vexa::testing {
namespace {

namespace fs = std::filesystem;
using batch::exit_code::kUnreadable;
using batch::exit_code::kUsage;

const fs::path kReference = VEXA_FIT_REFERENCE_DIR;

// GTEST_SKIP in SetUp keeps the test's body from running, so a build without polish skips every
// test of this fixture, those of faulty input included.
class BatchFit : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fit::polishAvailable()) GTEST_SKIP() << "this build has no polish";
  }
};

// A file of columns x, y (and sigma) for y = 2 x + 1 with small errors, of `rows` rows.
std::string lineData(int rows, bool sigma = false) {
  // The header lets a test choose the sigma column by its name, s, as well as by its number, 3.
  std::string text = sigma ? "x,y,s\n" : "x,y\n";
  for (int i = 0; i < rows; ++i) {
    const double x = 0.01 * i;
    // The sine stands in for noise: it stays within 0.01 and is the same on each run, yet leaves
    // residuals for the standard errors to measure. Row i = 1 has x = 0.01 and y = 1.02 + 0.01
    // sin(1), written as 0.010000,1.028415.
    text += std::to_string(x) + "," + std::to_string(2 * x + 1 + 0.01 * std::sin(i)) +
            (sigma ? ",0.01\n" : "\n");
  }
  return text;
}

#ifdef VEXA_HAVE_JSON

// What make_reference.py stored for one model.
struct Reference {
  // Both go to the command line as they stand, to --fit and --set. They are read as single words,
  // so neither may hold a space.
  std::string function, start;
  int dof = 0;
  Real chiSquare = 0, rSquared = 0, t = 0;
  std::vector<std::string> names;  // in name order, as vexa lists them
  // Keyed by the constant's name. The scaled errors include the factor of the reduced chi-square,
  // the absolute ones take the sigmas of the file as they are.
  std::map<std::string, Real> value, seScaled, seAbsolute;
  // The lower end of each interval is first, the upper end second.
  std::map<std::string, std::pair<Real, Real>> ciScaled, ciAbsolute;
};

// Each line is a key and its values; a line with another key is passed over. The names keep the
// order of the value lines, and the test compares them with vexa's constants by position, so that
// order matters.
Reference readReference(const std::string& model) {
  Reference r;
  std::ifstream in(kReference / (model + ".expected"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    // Both are new for each line, so a blank line leaves the key empty and matches nothing below.
    std::string key, name;
    words >> key;
    if (key == "function") words >> r.function;
    if (key == "start") words >> r.start;
    if (key == "dof") words >> r.dof;
    if (key == "chi_square") words >> r.chiSquare;
    if (key == "r_squared") words >> r.rSquared;
    if (key == "t") words >> r.t;
    // These keys have the constant's name before their numbers, so it has to be read first. rfind
    // from position 0 is a test of the prefix: chi_square does not begin with ci_ and keeps its
    // number.
    if (key.rfind("value", 0) == 0 || key.rfind("se_", 0) == 0 || key.rfind("ci_", 0) == 0)
      words >> name;
    if (key == "value") {
      r.names.push_back(name);
      words >> r.value[name];
    }
    if (key == "se_scaled") words >> r.seScaled[name];
    if (key == "se_absolute") words >> r.seAbsolute[name];
    if (key == "ci_scaled") words >> r.ciScaled[name].first >> r.ciScaled[name].second;
    if (key == "ci_absolute") words >> r.ciAbsolute[name].first >> r.ciAbsolute[name].second;
  }
  // A file that cannot be opened gives no lines and so no names, which is reported here. ASSERT
  // would not compile in a function that returns a value.
  EXPECT_FALSE(r.names.empty()) << model;
  return r;
}

// The expected value must not be 0, as it is the divisor. 2.00000002 against 2 gives 1e-8.
Real relativeError(Real value, Real expected) {
  return std::fabs(value - expected) / std::fabs(expected);
}

// The scale of the covariance changes the standard errors and the intervals but not the minimum,
// so both runs of a model are held to the same values, chi-square and R squared.
TEST_F(BatchFit, AgreesWithSciPysCurveFitUnderBothScalesOfTheCovariance) {
  for (const char* model : {"decay", "peak", "rational"}) {
    const Reference ref = readReference(model);
    for (bool absolute : {false, true}) {
      SCOPED_TRACE(std::string(model) + (absolute ? " absolute" : " scaled"));
      std::vector<std::string> args = {
          "--fit",   ref.function, (kReference / (std::string(model) + ".csv")).string(),
          "--sigma", "sigma",      "--set",
          ref.start, "--json"};
      if (absolute) args.push_back("--absolute-sigma");
      const Batch b = runBatch(args);
      // ASSERT leaves the test at a failed run, before its output is parsed as a result.
      ASSERT_EQ(b.code, 0) << b.err;
      const auto result = nlohmann::json::parse(b.out);
      // The decay's 3000 rows take the derivatives a row at a time.
      EXPECT_EQ(result.at("polish").at("method"),
                std::string(model) == "decay" ? "lmstr" : "lmder");
      const auto& u = result.at("uncertainties");
      EXPECT_EQ(u.at("degreesOfFreedom"), ref.dof);
      EXPECT_EQ(u.at("weighted"), true);
      EXPECT_EQ(u.at("covarianceScale"), absolute ? "absolute" : "reduced chi-square");
      // Chi-square depends on the units of the data, so its error is taken relative to its size; R
      // squared has a fixed scale, and a plain difference does.
      EXPECT_LT(relativeError(u.at("chiSquare").get<Real>(), ref.chiSquare), 1e-9);
      EXPECT_NEAR(u.at("rSquared").get<Real>(), ref.rSquared, 1e-9);
      const auto& constants = result.at("constants");
      // The loop indexes constants by k, and indexing a const JSON array past its end is
      // undefined, so the counts must agree before it starts.
      ASSERT_EQ(constants.size(), ref.names.size());
      for (std::size_t k = 0; k < ref.names.size(); ++k) {
        const std::string& name = ref.names[k];
        SCOPED_TRACE(name);
        const auto& c = constants[k];
        EXPECT_EQ(c.at("name"), name);
        const Real value = c.at("value").get<Real>();
        const Real se = c.at("standardError").get<Real>();
        // The constant's value has one reference, its standard error one for each scale.
        const Real expectedSe = absolute ? ref.seAbsolute.at(name) : ref.seScaled.at(name);
        EXPECT_LT(relativeError(value, ref.value.at(name)), 1e-8);
        EXPECT_LT(relativeError(se, expectedSe), 1e-6);
        // A build that cannot compute intervals leaves the member out instead of writing an empty
        // one; the loop then goes on to the next constant.
        if (!fit::confidenceIntervalsAvailable()) {
          EXPECT_FALSE(c.contains("confidenceInterval"));
          continue;
        }
        const auto& interval = c.at("confidenceInterval");
        // The centre to the value's digits, the half width to the standard error's.
        const auto [low, high] = absolute ? ref.ciAbsolute.at(name) : ref.ciScaled.at(name);
        const Real l = interval.at(0).get<Real>(), h = interval.at(1).get<Real>();
        // Comparing the ends themselves would mix two accuracies. An interval 1.9 .. 2.3 is
        // checked as the centre 2.1, to 1e-8, and the half width 0.2, to 1e-6.
        EXPECT_LT(relativeError((l + h) / 2, (low + high) / 2), 1e-8);
        EXPECT_LT(relativeError((h - l) / 2, (high - low) / 2), 1e-6);
      }
      // SciPy's t.ppf is good to about 1e-11 here; Boost's t agrees with its own 50-digit
      // evaluation to the last bit.
      if (fit::confidenceIntervalsAvailable()) {
        EXPECT_LT(relativeError(u.at("tQuantile").get<Real>(), ref.t), 1e-10);
      }
    }
  }
}

TEST_F(BatchFit, StandardInputGivesTheRowsOfTheFile) {
  const TempTree tree;
  tree.file("line.csv", lineData(50));
  const Batch fromFile = runBatch({"--fit", "a*x+b", "line.csv", "--json"});
  ASSERT_EQ(fromFile.code, 0) << fromFile.err;
  std::istringstream text(lineData(50));
  // std::cin reads from text until its own buffer is put back. That happens before the next
  // ASSERT, which could otherwise leave the test with std::cin pointing into a destroyed stream.
  std::streambuf* const saved = std::cin.rdbuf(text.rdbuf());
  const Batch fromInput = runBatch({"--fit", "a*x+b", "-", "--json"});
  std::cin.rdbuf(saved);
  ASSERT_EQ(fromInput.code, 0) << fromInput.err;
  auto a = nlohmann::json::parse(fromFile.out), b = nlohmann::json::parse(fromInput.out);
  EXPECT_EQ(b.at("file"), "standard input");
  // The same rows must give the same constants exactly, with no tolerance. The whole documents
  // cannot be compared, since their file members differ.
  EXPECT_EQ(a.at("constants"), b.at("constants"));
  EXPECT_EQ(a.at("uncertainties").at("weighted"), false);
  EXPECT_NEAR(a.at("constants")[0].at("value").get<Real>(), 2, 1e-2);
}

// A plain blocking open of a FIFO waits for a writer. Here none ever comes, so a run that waited
// would hang this test rather than fail it.
TEST_F(BatchFit, AFifoThatNobodyWritesHoldsNoRowsAndIsNotWaitedFor) {
  const TempTree tree;
  ASSERT_EQ(::mkfifo("in.csv", 0600), 0);
  const Batch b = runBatch({"--fit", "a*x+b", "in.csv"});
  EXPECT_EQ(b.code, kUnreadable);
  EXPECT_EQ(b.err, "vexa: in.csv: holds no data rows\n");
}

TEST_F(BatchFit, FixHoldsAConstantAtItsValueAndAFunctionWithoutItsVariableIsFlagged) {
  const TempTree tree;
  tree.file("line.csv", lineData(30));
  // The data have their intercept near 1, so a fit that moved b from 1.5 would show it.
  const Batch b =
      runBatch({"--fit", "a*x+b", "line.csv", "--set", "b=1.5", "--fix", "b", "--json"});
  ASSERT_EQ(b.code, 0) << b.err;
  const auto constants = nlohmann::json::parse(b.out).at("constants");
  EXPECT_EQ(constants[0].at("fitted"), true);
  EXPECT_EQ(constants[1].at("fitted"), false);
  // 1.5 is exact in binary, and a held constant must come back untouched, so the comparison is
  // exact.
  EXPECT_EQ(constants[1].at("value").get<Real>(), 1.5);
  EXPECT_EQ(b.err, "");
  // t is a constant here, not the variable: fitted, with a warning.
  const Batch t = runBatch({"--fit", "a*t+b", "line.csv"});
  // Just the first line is compared, so whatever else the run says about this fit does not matter
  // here. Without a line end find gives npos, and substr takes the whole text.
  EXPECT_EQ(t.err.substr(0, t.err.find('\n')),
            "vexa: --fit: warning: the function does not use its variable x (--var names it)");
}

TEST_F(BatchFit, RelativeIsTheNormalisedFit) {
  const TempTree tree;
  tree.file("line.csv", lineData(40));
  const auto result =
      nlohmann::json::parse(runBatch({"--fit", "a*x+b", "line.csv", "--relative", "--json"}).out);
  // The switch is checked through the type of fit that the result names, not through its figures.
  EXPECT_EQ(result.at("fitType"), 0);
}

#endif  // VEXA_HAVE_JSON

TEST_F(BatchFit, ReportIsThatOfARefinedSolveWithTheFiguresOfTheFit) {
  const TempTree tree;
  // 30 rows and 2 fitted constants leave the 28 degrees of freedom expected below. The third
  // column is the sigma, chosen by number.
  tree.file("line.csv", lineData(30, true));
  // Capitals are lowered as the main screen lowers them; constants not set start at 1.
  const Batch b = runBatch({"--fit", "A*T+B", "line.csv", "--var", "T", "--sigma", "3"});
  ASSERT_EQ(b.code, 0) << b.err;
  // The pieces are looked for one by one, so the figures between them may vary with the last
  // digits of the fit. Line ends are part of the report: CR LF.
  for (const char* text :
       {"    Function Values vs Supplied Data\r\n", "  f(t) = a*t+b\r\n",
        "    Polish of the Fit\r\n", "  constant                 value     standard error\r\n",
        "  chi-square ", " with 28 degrees of freedom, reduced chi-square ", "\r\n  R^2 0.99",
        "  standard errors scaled by the reduced chi-square\r\n", "  residual standard deviation ",
        "  correlation    a       b\r\n"})
    EXPECT_NE(b.out.find(text), std::string::npos) << text << "\n" << b.out;
  if (fit::confidenceIntervalsAvailable()) {
    // 2.04841 is the 0.975 quantile of Student's t at 28 degrees of freedom, which leaves 2.5 % on
    // each side of a 95 % interval.
    EXPECT_NE(b.out.find("  95% confidence intervals (Student's t 2.04841, 28 degrees of "
                         "freedom):\r\n         a   "),
              std::string::npos)
        << b.out;
  }
  // The report closes with a form feed after its last line end.
  EXPECT_EQ(b.out.substr(b.out.size() - 3), "\r\n\f");
}

TEST_F(BatchFit, ManyRowsAreFittedButNotListed) {
  const TempTree tree;
  // 2500 rows are above the 2000 that a report lists, but all of them must still take part in the
  // fit.
  tree.file("many.csv", lineData(2500));
  const Batch b = runBatch({"--fit", "a*x+b", "many.csv"});
  ASSERT_EQ(b.code, 0) << b.err;
  EXPECT_NE(b.out.find("    2500 data rows, not listed (a report lists 2000 at most)\r\n"),
            std::string::npos)
      << b.out.substr(0, 600);
  EXPECT_NE(b.out.find("MINPACK's lmstr"), std::string::npos);
  // fit::problem is global and keeps the problem of the last run, so it can be read after runBatch
  // returns.
  EXPECT_EQ(fit::problem.dataCount, 2500);
  EXPECT_EQ(fit::fittingRows(fit::problem).count(), 2500);
}

// No limit on the rows but the memory: a million rows down standard input.
TEST_F(BatchFit, AMillionRowsAreHeldAndFitted) {
  constexpr int kRows = 1'000'000;
  std::string text;
  // A %.9g number takes at most 16 characters, so a row needs no more than 34 with its space and
  // line end. 40 a row avoids regrowing the text, and the 64 of the line buffer cannot overflow.
  text.reserve(std::size_t{kRows} * 40);
  char line[64];
  for (int i = 0; i < kRows; ++i) {
    // x runs from 0 to just below 10. Halfway, at x = 5, the curve is 80 exp(-1.5) + 5, about
    // 22.85. The ripple of 0.5 goes through some 1600 periods over the range and averages out, so
    // the constants come back close to 80, 0.3 and 5.
    const double x = 10.0 * i / kRows;
    const int n = std::snprintf(line, sizeof line, "%.9g %.9g\n", x,
                                80 * std::exp(-0.3 * x) + 5 + 0.5 * std::sin(1e3 * x));
    text.append(line, static_cast<std::size_t>(n));
  }
  std::istringstream in(std::move(text));
  std::streambuf* const saved = std::cin.rdbuf(in.rdbuf());
  const Batch b = runBatch({"--fit", "a*exp(-b*x)+c", "-", "--set", "a=50,b=0.1"});
  std::cin.rdbuf(saved);
  ASSERT_EQ(b.code, 0) << b.err;
  EXPECT_EQ(fit::problem.dataCount, kRows);
  EXPECT_NE(b.out.find("    1000000 data rows, not listed"), std::string::npos);
  // constantOrder turns a place in the listed order into an index of constants: 0 is a, 1 is b, 2
  // is c.
  const auto value = [](int k) {
    return fit::problem.constants[fit::problem.constantOrder[static_cast<std::size_t>(k)]].value;
  };
  EXPECT_NEAR(value(0), 80, 0.01);
  EXPECT_NEAR(value(1), 0.3, 1e-4);
  EXPECT_NEAR(value(2), 5, 0.01);
}

TEST_F(BatchFit, SaveKeepsTheFitAndRefusesWhatADataFileCannotHold) {
  const TempTree tree;
  tree.file("line.csv", lineData(30, true));
  // One row more than a data file can hold.
  tree.file("many.csv", lineData(2001));
  Batch b = runBatch({"--fit", "a*x+b", "line.csv", "--save", "line.fit"});
  ASSERT_EQ(b.code, 0) << b.err;
  EXPECT_NE(tree.read("line.fit").find("a*x+b"), std::string::npos);
  b = runBatch({"--fit", "a*x+b", "line.csv", "--sigma", "s", "--save", "weighted.fit"});
  EXPECT_EQ(b.code, 0);
  // Losing the sigmas is a warning: the exit code stays 0 and the file is written.
  EXPECT_EQ(b.err,
            "vexa: weighted.fit: warning: a data file has no place for the standard deviations of "
            "--sigma; it is saved without them\n");
  EXPECT_NE(tree.read("weighted.fit"), "<missing>");
  b = runBatch({"--fit", "a*x+b", "many.csv", "--save", "many.fit"});
  EXPECT_EQ(b.code, kUsage);
  EXPECT_EQ(b.err,
            "vexa: many.fit: not written: a data file holds at most 2000 data rows (the screen "
            "reads no more), and the fit has 2001\n");
  // The refusal comes without any report, so a caller does not get half of what was asked for.
  EXPECT_EQ(b.out, "");
  EXPECT_EQ(tree.read("many.fit"), "<missing>");
}

TEST_F(BatchFit, GraphShowsTheFittedFunctionOverEveryRow) {
  const TempTree tree;
  // 2000 rows on 0 .. 1, then 500 on 9 .. 10: the axis takes its range from all of them.
  std::string text;
  for (int i = 0; i < 2500; ++i) {
    // The last row, i = 2499, has x = 9 + 499 / 500 = 9.998.
    const double x = i < 2000 ? i / 2000.0 : 9 + (i - 2000) / 500.0;
    text += std::to_string(x) + " " + std::to_string(3 * x) + "\n";
  }
  tree.file("rows.txt", text);
  const Batch b =
      runBatch({"--fit", "a*x", "rows.txt", "--graph", "fit.png", "--print", "fit.prn"});
  ASSERT_EQ(b.code, 0) << b.err;
  // The axis must reach beyond the last row at 9.998. A range taken from the first 2000 rows would
  // cover little more than 0 .. 1.
  EXPECT_GE(plot::graphSettings.x.maximum, 10);
  EXPECT_NEAR(fit::problem.constants[fit::problem.constantOrder[0]].value, 3, 1e-9);
  // An empty text means that this build can write the picture. Otherwise the PNG is not asked for,
  // while the printer file is expected either way.
  if (batch::pictureUnavailable("fit.png").empty()) {
    EXPECT_NE(tree.read("fit.png"), "<missing>");
  }
  EXPECT_NE(tree.read("fit.prn"), "<missing>");
}

TEST_F(BatchFit, EveryFaultOfTheDataHasItsExitCodeAndMessage) {
  struct Case {
    // Both the label in the trace and the choice of the file's name below, so three of these texts
    // cannot be reworded on their own.
    const char* what;
    std::string file;  // contents of in.csv
    std::vector<std::string> options;
    int code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a word in a chosen column",
       "t,y\n1,2\n2,abc\n",
       {},
       kUnreadable,
       "vexa: in.csv: line 3, column 2 (y): 'abc' is not a number"},
      {"not a finite number",
       "1 2\n2 inf\n",
       {},
       kUnreadable,
       "vexa: in.csv: line 2, column 2: 'inf' is not a finite number"},
      {"a column that does not exist",
       "1 2\n2 3\n",
       {"--y", "3"},
       kUnreadable,
       "vexa: in.csv: line 1 has no column 3: it has 2 columns"},
      {"a name no header holds",
       "t y\n1 2\n",
       {"--y", "z"},
       kUnreadable,
       "vexa: in.csv: no column is named 'z'; the header line names 't', 'y'"},
      {"a sigma of 0",
       "1 2 0.1\n2 3 0\n",
       {"--sigma", "3"},
       kUnreadable,
       "vexa: in.csv: line 2, column 3: the standard deviation 0 is not above 0"},
      {"no rows", "# nothing\n", {}, kUnreadable, "vexa: in.csv: holds no data rows"},
      {"a missing file",
       "",
       {},
       kUnreadable,
       "vexa: none.csv: cannot be read: no such file or directory"},
      {"a directory", "", {}, kUnreadable, "vexa: .: cannot be read: is a directory"},
      {"a device without line ends",
       "",
       {},
       kUnreadable,
       "vexa: /dev/zero: line 1 is longer than 1048576 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempTree tree;
    const std::string what = c.what;
    // Three cases name something other than in.csv. /dev/zero gives bytes without end and no line
    // end, so that case finishes only because the reader limits the length of a line.
    const std::string name = what == "a missing file"               ? "none.csv"
                             : what == "a directory"                ? "."
                             : what == "a device without line ends" ? "/dev/zero"
                                                                    : "in.csv";
    if (!c.file.empty()) tree.file("in.csv", c.file);
    std::vector<std::string> args = {"--fit", "a*x+b", name};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Batch b = runBatch(args);
    EXPECT_EQ(b.code, c.code);
    // The whole of standard error is compared, so a second message would fail the case too.
    EXPECT_EQ(b.err, c.message + "\n");
    EXPECT_EQ(b.out, "");
  }
}

TEST_F(BatchFit, EveryFaultOfTheCommandLineHasItsExitCodeAndMessage) {
  const TempTree tree;
  tree.file("in.csv", lineData(20));
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string message;  // the first line on standard error
  };
  // Constants a to k, one more than the ten a fit can adjust; x is the variable and does not
  // count.
  const std::string eleven = "a+b*x+c*x^2+d*x^3+e*x^4+f*x^5+g*x^6+h*x^7+i*x^8+j*x^9+k*x^10";
  // Positions count from 1: column 6 of a*x+(b is its last character, not the parenthesis at 5.
  // The 801 letters are one more than 10 lines of 80.
  const std::vector<Case> cases = {
      {{"--fit", "a*x+(b", "in.csv"},
       batch::exit_code::kSyntaxError,
       "vexa: --fit: syntax error in the function at line 1, column 6: Unbalanced parentheses, "
       "left"},
      {{"--fit", std::string(801, 'a'), "in.csv"},
       batch::exit_code::kSyntaxError,
       "vexa: --fit: the function is longer than the 800 characters of its 10 lines"},
      {{"--fit", "a*x+b", "in.csv", "--set", "q=1"},
       kUsage,
       "vexa: --set: the function has no constant 'q' (its constants: a, b)"},
      {{"--fit", "a*x+b", "in.csv", "--fix", "x"},
       kUsage,
       "vexa: --fix: the function has no constant 'x' (its constants: a, b)"},
      {{"--fit", eleven, "in.csv"},
       kUsage,
       "vexa: --fit: 11 constants to fit, but a fit adjusts at most 10: hold the others with "
       "--fix"},
      {{"--fit", "a*x+b", "in.csv", "--fix", "a,b"},
       batch::exit_code::kNoMarkedConstants,
       "vexa: --fit: every constant is held by --fix: none is left to fit"},
      {{"--fit", "2*x", "in.csv"},
       batch::exit_code::kNoMarkedConstants,
       "vexa: --fit: the function has no constants to fit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Batch b = runBatch(c.args);
    EXPECT_EQ(b.code, c.code);
    EXPECT_EQ(b.err.substr(0, b.err.find('\n')), c.message);
    EXPECT_EQ(b.out, "");
  }
  // The eleventh constant held: ten to fit.
  EXPECT_EQ(runBatch({"--fit", eleven, "in.csv", "--fix", "k"}).code, 0);
  // A function over two of the screen's lines.
  std::string longer = "a*x+b";
  // Each term adds 4 characters and no value: 5 + 20 * 4 = 85, which fills one line of 80 and
  // leaves 5 for the next.
  for (int k = 0; k < 20; ++k) longer += "+0*x";
  const Batch b = runBatch({"--fit", longer, "in.csv"});
  EXPECT_EQ(b.code, 0) << b.err;
  EXPECT_EQ(fit::problem.functionLines[0], longer.substr(0, 80));
  EXPECT_EQ(fit::problem.functionLines[1], longer.substr(80));
}

}  // namespace
}  // namespace vexa::testing
