// The direct reader of a line of --fit-lines against the JSON library's reading: each plain line
// it takes gives the very problem the library gives, numbers to the bit, and every other line it
// leaves to the library untouched.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/fit_line_reader.h"

namespace vexa::testing {
namespace {

using batch::BatchOptions;

#ifdef VEXA_HAVE_JSON

std::vector<std::uint64_t> bits(const std::vector<Real>& values) {
  std::vector<std::uint64_t> out;
  for (const Real v : values) out.push_back(std::bit_cast<std::uint64_t>(v));
  return out;
}

std::vector<std::pair<std::string, std::uint64_t>> bits(
    const std::vector<std::pair<std::string, Real>>& values) {
  std::vector<std::pair<std::string, std::uint64_t>> out;
  for (const auto& [name, v] : values) out.emplace_back(name, std::bit_cast<std::uint64_t>(v));
  return out;
}

void expectSameProblem(const BatchOptions& a, const BatchOptions& b) {
  EXPECT_EQ(a.idJson, b.idJson);
  EXPECT_EQ(a.function, b.function);
  EXPECT_EQ(a.variable, b.variable);
  EXPECT_EQ(bits(a.startValues), bits(b.startValues));
  EXPECT_EQ(a.fixed, b.fixed);
  ASSERT_TRUE(a.rows && b.rows);
  EXPECT_EQ(bits(a.rows->x), bits(b.rows->x));
  EXPECT_EQ(bits(a.rows->y), bits(b.rows->y));
  EXPECT_EQ(bits(a.rows->sigma), bits(b.rows->sigma));
  EXPECT_EQ(a.relative, b.relative);
  EXPECT_EQ(a.absoluteSigma, b.absoluteSigma);
  EXPECT_EQ(a.maxIter, b.maxIter);
  EXPECT_EQ(a.tolDigit, b.tolDigit);
}

// The defaults of the command line, which a line's members override.
BatchOptions defaults() {
  BatchOptions options;
  options.variable = "u";
  options.relative = true;
  options.maxIter = 40;
  return options;
}

TEST(FitLineReader, PlainLinesGiveTheLibrarysProblem) {
  const char* const lines[] = {
      R"({"id": -12, "function": "a*exp(-b*t)+c", "variable": "t", "constants": {"a": 100, "b": 0.3},
          "x": [0, 0.5, 1.0e1, 1E-3, -2.5e+2], "y": [121.14548224670257, -7, 2, 3, 4]})",
      // Names lowered; start values in the order of their names as given ("A" before "a", so
      // that a's value is the later one, 2); an integer beyond 2^53 rounded as a double.
      R"({"function":"A*X+B","variable":"X","constants":{"b":1e38,"a":2,"A":-1.5},"fixed":["B"],
          "x":[9007199254740993,123456789012345678],"y":[-0,-0.0],"sigma":[0.5,2],
          "relative":false,"absoluteSigma":true,"maxIter":9999999,"tolDigit":0}  )",
      R"(  {"id":"run 12/b ~#", "function": "a*x", "x": [1], "y": [2], "relative": true}  )"
      "\r",
      R"({"id": -0, "y": [2], "x": [1], "function": "a", "constants": {}, "fixed": []})",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    BatchOptions plain = defaults(), library = defaults();
    std::string error;
    ASSERT_TRUE(batch::readPlainFitLine(line, plain));
    ASSERT_EQ(batch::readFitLineByLibrary(line, library, error), batch::exit_code::kOk) << error;
    expectSameProblem(plain, library);
  }
}

TEST(FitLineReader, OtherLinesAreLeftToTheLibrary) {
  const char* const lines[] = {
      R"({"function": "a*\u0078", "x": [1], "y": [2]})",              // an escape
      "{\"function\": \"a*x\xc3\xa9\", \"x\": [1], \"y\": [2]}",      // UTF-8 beyond ASCII
      "\xef\xbb\xbf{\"function\": \"a*x\", \"x\": [1], \"y\": [2]}",  // a byte order mark
      R"({"id": 1.5, "function": "a*x", "x": [1], "y": [2]})",        // an id the library rewrites
      R"({"id": null, "function": "a*x", "x": [1], "y": [2]})",
      R"({"id": {"k": [1]}, "function": "a*x", "x": [1], "y": [2]})",
      R"({"function": "a*x", "x": [1], "y": [2], "x": [3]})",  // a member twice
      R"({"function": "a*x", "constants": {"a": 1, "a": 2}, "x": [1], "y": [2]})",
      R"({"function": "a*x", "x": [1234567890123456789], "y": [2]})",  // 19 digits
      R"({"function": "a*x", "x": [1e400], "y": [2]})",
      R"({"function": "a*x", "x": [01], "y": [2]})",
      R"({"function": "a*x", "x": [1], "y": [2]} x)",
      R"({"function": "a*x", "x": [1], "y": [2])",
      R"({"function": "a*x", "x": [1], "y": [2, 3]})",
      R"({"function": "a*x", "x": [1]})",
      R"({"function": "a*x", "x": [], "y": []})",
      R"({"function": "a*x", "x": [1], "y": [2], "sigma": [0]})",
      R"({"function": "a*x", "x": [1], "y": [2], "maxIter": 5.0})",
      R"({"function": "a*x", "x": [1], "y": [2], "tolDigit": 10})",
      R"({"function": "a*x", "x": [1], "y": [2], "variable": "1x"})",
      R"({"function": "a*x", "x": [1], "y": [2], "constants": {"a": 1.8e38}})",
      R"({"function": "a*x", "x": [1], "y": [2], "constants": {"abcdefghi": 1}})",
      R"({"function": "a*x", "x": [1], "y": [2], "fixed": "a"})",
      R"({"function": "a*x", "x": [1], "y": [2], "relative": 1})",
      R"({"function": "a*x", "x": [1], "y": [2], "sigmas": [1]})",
      R"({"function": 5, "x": [1], "y": [2]})",
      "[1, 2]",
      "",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    BatchOptions plain = defaults();
    EXPECT_FALSE(batch::readPlainFitLine(line, plain));
    EXPECT_EQ(plain.idJson, "");
    EXPECT_EQ(plain.function, "");
    EXPECT_EQ(plain.variable, "u");
    EXPECT_EQ(plain.rows, nullptr);
    EXPECT_TRUE(plain.startValues.empty() && plain.fixed.empty());
    EXPECT_EQ(plain.maxIter, 40);
  }
}

// readFitLine takes each line the one way or the other, with the library's messages.
TEST(FitLineReader, EveryLineIsReadOneWayOrTheOther) {
  BatchOptions options = defaults();
  std::string error;
  EXPECT_EQ(batch::readFitLine(R"({"function": "a*x", "x": [1], "y": [2]})", options, error),
            batch::exit_code::kOk);
  EXPECT_EQ(error, "");
  EXPECT_EQ(batch::readFitLine(R"({"function": "a*x", "x": [1], "y": [2, 3]})", options, error),
            batch::exit_code::kUnreadable);
  EXPECT_EQ(error, R"("x" has 1 numbers, "y" 2)");
  EXPECT_EQ(batch::readFitLine(R"({"function": "a*\u0078", "x": [1], "y": [2]})", options, error),
            batch::exit_code::kOk);
  EXPECT_EQ(options.function, "a*x");
}

#endif

}  // namespace
}  // namespace vexa::testing
