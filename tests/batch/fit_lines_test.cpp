// --fit-lines against --fit: each line of a stream of problems gives what `--fit --json` gives
// for its rows written as a file of columns, in the order of the lines, whatever the number of
// lines fitted at once; a line that is no problem gives its error and line number, and the
// lines after it go on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "fit/polish.h"
#include "tests/batch/batch_harness.h"
#include "tests/support/temp_tree.h"

#ifdef VEXA_HAVE_JSON
#include <nlohmann/json.hpp>
#endif

namespace vexa::testing {
namespace {

#ifdef VEXA_HAVE_JSON

using Json = nlohmann::ordered_json;

// Standard input read from a file while it lives.
class InputFrom {
 public:
  explicit InputFrom(const std::string& path)
      : saved_(::dup(STDIN_FILENO)), file_(::open(path.c_str(), O_RDONLY)) {
    ::dup2(file_, STDIN_FILENO);
  }
  ~InputFrom() {
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
    ::close(file_);
  }
  InputFrom(const InputFrom&) = delete;
  InputFrom& operator=(const InputFrom&) = delete;

 private:
  int saved_, file_;
};

Batch fitLines(const TempTree& tree, const std::string& lines, std::vector<std::string> flags) {
  tree.file("lines.jsonl", lines);
  const InputFrom input(tree.path() + "/lines.jsonl");
  flags.insert(flags.begin(), "--fit-lines");
  return runBatch(flags);
}

// A valid problem: its line, and the command line of --fit that fits the same.
struct Problem {
  Json line;
  std::vector<std::string> fit;
};

std::string exact(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// The decay a exp(-b t) + c at n points with a little deterministic noise.
Problem decay(const TempTree& tree, int k, int n) {
  Problem p;
  const double a = 80 + k, b = 0.2 + 0.01 * k, c = 5 - 0.1 * k;
  std::vector<double> x, y, sigma;
  std::string csv;
  for (int i = 0; i < n; ++i) {
    x.push_back(0.5 * i);
    y.push_back(a * std::exp(-b * x.back()) + c + 0.3 * std::sin(7.0 * i + k));
    sigma.push_back(0.2 + 0.01 * (i % 5));
  }
  const bool weighted = k % 3 == 1, relative = k % 4 == 2, held = k % 5 == 3;
  const std::string file = "p" + std::to_string(k) + ".csv";
  for (int i = 0; i < n; ++i)
    csv += exact(x[static_cast<std::size_t>(i)]) + " " + exact(y[static_cast<std::size_t>(i)]) +
           (weighted ? " " + exact(sigma[static_cast<std::size_t>(i)]) : "") + "\n";
  tree.file(file, csv);
  p.line = {{"id", "p" + std::to_string(k)},
            {"function", "A*exp(-b*t)+c"},
            {"variable", "T"},
            {"constants", {{"a", 50}, {"b", 0.125}}}};
  p.fit = {"--fit", "A*exp(-b*t)+c", file, "--var", "T", "--json", "--set", "a=50,b=0.125"};
  if (held) {
    p.line["constants"]["c"] = c;
    p.line["fixed"] = {"c"};
    p.fit.back() += ",c=" + exact(c);
    p.fit.insert(p.fit.end(), {"--fix", "c"});
  }
  p.line["x"] = x;
  p.line["y"] = y;
  if (weighted) {
    p.line["sigma"] = sigma;
    p.line["absoluteSigma"] = true;
    p.fit.insert(p.fit.end(), {"--sigma", "3", "--absolute-sigma"});
  }
  if (relative) {
    p.line["relative"] = true;
    p.fit.push_back("--relative");
  }
  if (k == 4) {
    p.line["maxIter"] = 20;
    p.line["tolDigit"] = 7;
    p.fit.insert(p.fit.end(), {"--max-iter", "20", "--tol-digit", "7"});
  }
  return p;
}

// What --fit --json writes for a problem, as a line of --fit-lines names it: "id" in place of
// "file".
struct FitOutcome {
  std::string line, err;
  int code;
};
FitOutcome asLine(const Problem& p) {
  const Batch b = runBatch(p.fit);
  Json out = Json::parse(b.out);
  Json named = {{"id", p.line.at("id")}};
  for (auto it = out.begin(); it != out.end(); ++it)
    if (it.key() != "file") named[it.key()] = it.value();
  return {named.dump() + "\n", b.err, b.code};
}

class FitLines : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fit::polishAvailable()) GTEST_SKIP() << "this build has no polish";
  }
};

TEST_F(FitLines, EachLineGivesWhatFitGivesForItsRows) {
  const TempTree tree;
  // Faulty lines among the problems, each with its error; a blank line is passed over.
  const std::vector<std::pair<std::string, std::string>> faults = {
      {"[1, 2]", R"j({"line":L,"exitCode":3,"error":"the line is not a JSON object"})j"},
      {R"j({"function": "a*x", "x": [1], "y": [2})j",
       R"j({"line":L,"exitCode":3,"error":"not JSON (at byte 38)"})j"},
      {R"j({"id": 9, "function": "a*x", "x": [1, 2], "y": [2]})j",
       R"j({"line":L,"id":9,"exitCode":3,"error":"\"x\" has 2 numbers, \"y\" 1"})j"},
      {R"j({"function": "a*x", "x": [1], "y": [2], "sigmas": [1]})j",
       R"j({"line":L,"exitCode":3,"error":"unknown member \"sigmas\""})j"},
      {R"j({"function": "a*x", "x": [1, "2"], "y": [2, 4]})j",
       R"j({"line":L,"exitCode":3,"error":"\"x\" holds \"2\" at index 1, not a finite number"})j"},
      {R"j({"function": "a*x", "x": [1], "y": [2], "sigma": [-1]})j",
       R"j({"line":L,"exitCode":3,"error":"\"sigma\" holds -1 at index 0, not a number above 0"})j"},
      {R"j({"function": "a*x", "x": [1], "y": [2], "maxIter": 0})j",
       R"j({"line":L,"exitCode":3,"error":"\"maxIter\" needs a whole number from 1 to 9999999, not 0"})j"},
      {R"j({"x": [1], "y": [2]})j", R"j({"line":L,"exitCode":3,"error":"no \"function\""})j"},
      {R"j({"function": "a*x", "x": [1e999], "y": [2]})j",
       R"j({"line":L,"exitCode":3,"error":"a number beyond the range of doubles"})j"},
      {R"j({"id": "s", "function": "a*(x", "x": [1], "y": [2]})j",
       R"j({"line":L,"id":"s","exitCode":5,"error":"syntax error in the function at line 1, column 4: Unbalanced parentheses, left"})j"},
      {R"j({"function": "a*x", "constants": {"q": 1}, "x": [1], "y": [2]})j",
       R"j({"line":L,"exitCode":2,"error":"\"constants\": the function has no constant 'q' (its constants: a)"})j"},
      {R"j({"function": "a*x", "fixed": ["a"], "x": [1], "y": [2]})j",
       R"j({"line":L,"exitCode":6,"error":"every constant is held by \"fixed\": none is left to fit"})j"},
      // A member given twice, at the top or inside the start values: neither value is taken.
      {R"j({"function": "a*x", "x": [1], "y": [2], "x": [3]})j",
       R"j({"line":L,"exitCode":3,"error":"\"x\" is given twice"})j"},
      {R"j({"function": "a*x", "constants": {"a": 1, "a": 2}, "x": [1], "y": [2]})j",
       R"j({"line":L,"exitCode":3,"error":"\"a\" is given twice"})j"},
  };

  std::string lines, expected, expectedErr;
  int worst = 0, number = 0;
  for (int k = 0; k < 15; ++k) {
    const Problem p = decay(tree, k, 12 + 3 * k);
    const FitOutcome fit = asLine(p);
    lines += p.line.dump() + "\n";
    ++number;
    expected += fit.line;
    // The messages name the line in place of the file.
    std::string err = fit.err;
    for (std::size_t at; (at = err.find("vexa: --fit: ")) != std::string::npos;)
      err.replace(at, 12, "vexa: line " + std::to_string(number) + ":");
    expectedErr += err;
    worst = std::max(worst, fit.code);
    if (k < static_cast<int>(faults.size())) {
      lines += faults[static_cast<std::size_t>(k)].first + "\n";
      ++number;
      std::string error = faults[static_cast<std::size_t>(k)].second;
      error.replace(error.find('L'), 1, std::to_string(number));
      expected += error + "\n";
      const Json parsed = Json::parse(error);
      expectedErr += "vexa: line " + std::to_string(number) + ": " +
                     parsed.at("error").get<std::string>() + "\n";
      if (parsed.at("exitCode") == 5) expectedErr += "    a*(x\n       ^\n";
      worst = std::max(worst, parsed.at("exitCode").get<int>());
    }
    if (k == 5) {
      lines += "  \r\n";
      ++number;
    }
  }
  ASSERT_GT(worst, 0);
  for (const char* jobs : {"1", "4", "16"}) {
    SCOPED_TRACE(jobs);
    const Batch b = fitLines(tree, lines, {"--jobs", jobs});
    EXPECT_EQ(b.out, expected);
    EXPECT_EQ(b.err, expectedErr);
    EXPECT_EQ(b.code, worst);
  }
}

// The settings of the command line are the defaults of every line; a line's own win.
TEST_F(FitLines, TheCommandLineGivesTheDefaults) {
  const TempTree tree;
  Problem p = decay(tree, 0, 15);
  p.line.erase("variable");
  p.fit.erase(p.fit.begin() + 3, p.fit.begin() + 5);  // --var T
  p.fit[1] = "A*exp(-b*x)+c";
  p.line["function"] = "A*exp(-b*x)+c";
  Problem own = p;
  own.line["maxIter"] = 30;
  p.fit.insert(p.fit.end(), {"--max-iter", "7", "--relative"});
  own.fit.insert(own.fit.end(), {"--max-iter", "30", "--relative"});
  const Batch b = fitLines(tree, p.line.dump() + "\n" + own.line.dump() + "\n",
                           {"--max-iter", "7", "--relative", "--jobs", "2"});
  EXPECT_EQ(b.out, asLine(p).line + asLine(own).line);
}

TEST_F(FitLines, NoLinesNoOutput) {
  const TempTree tree;
  const Batch b = fitLines(tree, "\n\n", {});
  EXPECT_EQ(b.code, 0);
  EXPECT_EQ(b.out, "");
  EXPECT_EQ(b.err, "");
}

#endif

}  // namespace
}  // namespace vexa::testing
