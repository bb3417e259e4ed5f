// Many problems in one run: what `--solve A B ...` writes is what the runs of each file one by
// one write, in the order given, whatever the number of problems solved at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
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

namespace fs = std::filesystem;

// Every example problem, and problems that fail before and after their search: a file that is
// missing, one that is no data file, one whose function does not compile, one at its iteration
// limit.
std::vector<std::string> problemFiles(const TempTree& tree) {
  std::vector<std::string> files;
  for (const char* dir : {"", "nist"})
    for (const auto& entry : fs::directory_iterator(fs::path(VEXA_EXAMPLES_DIR) / dir))
      if (entry.path().extension() == ".fit") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  tree.file("words.fit", "a letter, not a data file\n");
  tree.file("syntax.fit", "Vexa data file\r\nx\r\na*(x\r\n*** \r\n0 constants...\r\n");
  files.insert(files.begin() + 3, {"missing.fit", "words.fit", "syntax.fit"});
  return files;
}

struct Expected {
  std::string out, err;
  int code = 0;
};

Expected singleRuns(const std::vector<std::string>& files, const std::vector<std::string>& flags,
                    bool headers) {
  Expected e;
  for (const std::string& file : files) {
    std::vector<std::string> args = {"--solve", file};
    args.insert(args.end(), flags.begin(), flags.end());
    const Batch one = runBatch(args);
    if (headers) e.out += "==> " + file + " <==\r\n";
    e.out += one.out;
    e.err += one.err;
    e.code = std::max(e.code, one.code);
  }
  return e;
}

Batch manyRun(const std::vector<std::string>& files, const std::vector<std::string>& flags,
              int jobs) {
  std::vector<std::string> args = {"--solve"};
  args.insert(args.end(), files.begin(), files.end());
  args.insert(args.end(), flags.begin(), flags.end());
  args.insert(args.end(), {"--jobs", std::to_string(jobs)});
  return runBatch(args);
}

TEST(ManyProblems, TheRunsOfEachFileInTheOrderGiven) {
  const TempTree tree;
  const std::vector<std::string> files = problemFiles(tree);
  std::vector<std::vector<std::string>> flagSets = {{}, {"--max-iter", "40", "--decimals", "6"}};
#ifdef VEXA_HAVE_JSON
  flagSets.push_back({"--json"});
  flagSets.push_back({"--json", "--refine"});
#endif
  for (const auto& flags : flagSets) {
    const bool json = std::find(flags.begin(), flags.end(), "--json") != flags.end();
    SCOPED_TRACE(flags.empty() ? "report" : flags.front() + (flags.size() > 1 ? flags[1] : ""));
    const Expected expected = singleRuns(files, flags, !json);
    ASSERT_NE(expected.code, 0);  // the faulty files fail, and the others go on
    for (const int jobs : {1, 3, 8}) {
      SCOPED_TRACE(jobs);
      const Batch many = manyRun(files, flags, jobs);
      EXPECT_EQ(many.out, expected.out);
      EXPECT_EQ(many.err, expected.err);
      EXPECT_EQ(many.code, expected.code);  // the highest of them
    }
  }
}

#ifdef VEXA_HAVE_JSON
// With --json every problem has its line, one that fails before its result with its message.
TEST(ManyProblems, EveryFileHasItsJsonLine) {
  const TempTree tree;
  const std::vector<std::string> files = problemFiles(tree);
  const Batch many = manyRun(files, {"--json"}, 4);
  std::vector<nlohmann::json> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = many.out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(nlohmann::json::parse(many.out.substr(start, end - start)));
  ASSERT_EQ(lines.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(lines[i].at("file"), files[i]);
  EXPECT_EQ(lines[3], nlohmann::json::parse(R"({"file": "missing.fit", "exitCode": 3,
      "error": "cannot be read: no such file or directory"})"));
  EXPECT_EQ(lines[4].at("exitCode"), batch::exit_code::kNotDataFile);
  EXPECT_EQ(lines[5].at("exitCode"), batch::exit_code::kSyntaxError);
  EXPECT_EQ(lines[5].at("error"),
            "syntax error in the function at line 1, column 4: Unbalanced parentheses, left");
  EXPECT_EQ(lines[0].at("exitCode"), 0);
  EXPECT_TRUE(lines[0].contains("constants"));
}
#endif

// Standard output that fails ends the run at the first result it cannot take.
TEST(ManyProblems, AFailedOutputStopsTheRun) {
  const TempTree tree;
  const std::vector<std::string> files = problemFiles(tree);
  std::vector<std::string> args = {"--solve"};
  args.insert(args.end(), files.begin(), files.end());
  const Batch b = runBatch(args, true);
  EXPECT_EQ(b.code, batch::exit_code::kOutputFailed);
  EXPECT_EQ(b.outWrites, 1);
  EXPECT_NE(b.err.find("vexa: standard output: cannot be written"), std::string::npos);
}

#ifdef VEXA_HAVE_JSON
// One fit of a million rows on threads: the same output, to the last digit of every number, on
// one thread or eight.
TEST(ManyRows, AMillionRowFitGivesTheSameBitsOnAnyNumberOfThreads) {
  if (!fit::polishAvailable()) GTEST_SKIP() << "this build has no polish";
  const TempTree tree;
  std::string csv = "t,y\n";
  csv.reserve(24'000'000);
  for (int i = 0; i < 1'000'000; ++i) {
    const double t = i * 2e-5;
    csv +=
        std::to_string(t) + "," + std::to_string(80 * std::exp(-0.3 * t) + 5 + std::sin(i)) + "\n";
  }
  tree.file("million.csv", csv);
  const std::vector<std::string> fit = {"--fit", "a*exp(-b*t)+c", "million.csv", "--var", "t",
                                        "--set", "a=50,b=0.1",    "--json",      "--jobs"};
  std::vector<std::string> args = fit;
  args.push_back("1");
  const Batch alone = runBatch(args);
  ASSERT_EQ(alone.code, 0) << alone.err;
  const auto result = nlohmann::json::parse(alone.out);
  EXPECT_EQ(result.at("rows"), 1'000'000);
  EXPECT_EQ(result.at("polish").at("method"), "lmstr");
  for (const char* jobs : {"2", "3", "8"}) {
    SCOPED_TRACE(jobs);
    args.back() = jobs;
    const Batch threaded = runBatch(args);
    EXPECT_EQ(threaded.code, alone.code);
    EXPECT_EQ(threaded.out, alone.out);
  }
}
#endif

}  // namespace
}  // namespace vexa::testing
