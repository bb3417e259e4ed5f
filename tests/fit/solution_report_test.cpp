// The solution report's text for each type of fit, written into memory.
#include "fit/solution_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fit/compiler.h"

namespace vexa::fit {
namespace {

// text right-aligned in width columns.
std::string right(const std::string& text, std::size_t width) {
  // Text already as wide as the column comes back whole, never cut. The test also keeps the
  // unsigned subtraction from wrapping.
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Records the report with error texts in braces, and stops when asked to after n lines.
class RecordingSink : public TextReport {
 public:
  void errorText(std::string_view t) override { out += "{" + std::string(t) + "}"; }
  // Counts its own calls from 1 and answers true on one call only, so the report has to act on
  // that answer at once. The default of -1 never equals the count, and the report runs to its end.
  bool stopRequested() override { return ++lines_ == stopAfter; }
  int stopAfter = -1;

 private:
  int lines_ = 0;
};

// Each test gets its own Problem and Program. A test fills them through the helpers, and lines()
// then writes the report and cuts it up, so that tests can compare single lines by index.
class SolutionReport : public ::testing::Test {
 protected:
  void SetUp() override {
    resetProblem(p);
    p.fitType = FitType::AbsoluteFit;
  }

  void setFunction(const FunctionText& text) {
    p.functionLines = text;
    ErrorPosition where;
    // A failed ASSERT leaves only this helper; the calling test runs on with whatever code holds.
    ASSERT_EQ(compileText(p, text, code, where), 0);
  }
  // A name that no slot holds changes nothing and reports nothing, so a misspelt name shows up
  // only in the figures.
  void setConstant(std::string_view name, Real value) {
    for (int k = 1; k <= MAX_CONSTANTS; ++k)
      if (p.constants[static_cast<std::size_t>(k)].name == name)
        p.constants[static_cast<std::size_t>(k)].value = value;
  }
  void setData(const std::vector<DataPair>& rows) {
    p.dataCount = static_cast<int>(rows.size());
    // Rows count from 1 in the table. Nothing grows it here: a test with more rows than it holds
    // must resize p.data first.
    for (std::size_t i = 0; i < rows.size(); ++i) p.data[i + 1] = rows[i];
  }

  // The report split at its CR LF line ends.
  std::vector<std::string> lines(int stopAfter = -1) {
    RecordingSink sink;
    sink.stopAfter = stopAfter;
    writeReport(p, code, sink);
    std::vector<std::string> result;
    std::size_t start = 0;
    // Empty lines are kept, and n line ends give n + 1 entries. A report that ends in CR LF
    // therefore has an empty last entry.
    for (std::size_t end; (end = sink.out.find("\r\n", start)) != std::string::npos;
         start = end + 2)
      result.push_back(sink.out.substr(start, end - start));
    result.push_back(sink.out.substr(start));  // the last line has no line end
    return result;
  }

  Problem p;
  Program code;
};

TEST_F(SolutionReport, FitListsTheDataAgainstTheFunction) {
  setFunction({"a*x+b"});
  setConstant("a", 2);
  setConstant("b", 1);
  // The error is function minus data: row 2 gives 2 * 2 + 1 - 5.5 = -0.5. The deviation divides by
  // the two rows, not by rows less constants, which would be 0 here.
  setData({{1, 3}, {2, 5.5}});
  const std::vector<std::string> expected = {
      "    Function Values vs Supplied Data",
      "   **********************************",
      "",
      "  f(x) = a*x+b",
      "",
      "       a = 2.0000         ",
      "       b = 1.0000         ",
      right("f(x)", 33) + right("f(x)", 15),
      right("x", 17) + right("Data", 16) + right("Function", 17) + right("error", 14),
      right("--------", 20) + right("--------", 15) + right("--------", 15) + right("--------", 15),
      "    1         1.0000         3.0000         3.0000         0.0000",
      "    2         2.0000         5.5000         5.0000        -0.5000",
      "",
      right("Std Dev =", 50) + " " + right("0.3536", 14),  // sqrt(0.25 / 2)
  };
  EXPECT_EQ(lines(), expected);
}

TEST_F(SolutionReport, FunctionLinesLineUpUnderTheFirstAndHeadingsFollowTheName) {
  // Set before setFunction, because the text compiled there uses this name for the variable.
  p.constants[independentSlot].name = "time";
  // The empty middle line gets no line in the report: +b follows directly.
  setFunction({"a*time", "", "+b"});
  const std::vector<std::string> got = lines();
  EXPECT_EQ(got[3], "  f(time) = a*time");
  EXPECT_EQ(got[4], "            +b");  // 8 + 4 blanks
  EXPECT_EQ(got[5], "");
  // w = (4 + 1) div 2 = 2
  EXPECT_EQ(got[8], right("f(time)", 34) + right("f(time)", 15));
  // The name ends at column 16 + w and Data fills the next 17 - w, so Data ends at column 33 for
  // both names: 18 + 15 here, 17 + 16 for x.
  EXPECT_EQ(got[9],
            right("time", 18) + right("Data", 15) + right("Function", 17) + right("error", 14));
}

TEST_F(SolutionReport, BlockOfSixRowsDividesByAllTwentyRows) {
  setFunction({"x"});
  std::vector<DataPair> rows;
  for (int i = 1; i <= 20; ++i) rows.push_back({static_cast<Real>(i), i + (i % 2 ? 1.0 : -2.0)});
  setData(rows);
  p.blockFirst = 5;
  p.blockLast = 10;
  const std::vector<std::string> got = lines();
  // After the six rows come an empty line and the deviation.
  ASSERT_EQ(got.size(), 8u + 6 + 2);  // no constants: the rows start on line 8
  // Rows keep their numbers in the whole table: the first one shown is 5, not 1.
  for (int i = 5; i <= 10; ++i)
    EXPECT_EQ(got[static_cast<std::size_t>(8 + i - 5)].substr(0, 5), right(std::to_string(i), 5));
  // Errors -1 (odd rows) and 2 (even rows): 3 * 1 + 3 * 4 = 15 over 20 rows.
  EXPECT_EQ(got.back(), right("Std Dev =", 50) + " " + right("0.8660", 14));
}

TEST_F(SolutionReport, NoDataGivesTheHeadingsAndAZeroDeviation) {
  setFunction({"a*x"});
  const std::vector<std::string> got = lines();
  ASSERT_EQ(got.size(), 11u);
  EXPECT_EQ(got[8], right("--------", 20) + right("--------", 15) + right("--------", 15) +
                        right("--------", 15));
  EXPECT_EQ(got[9], "");
  // With no rows the deviation is a plain 0, not the result of dividing by zero.
  EXPECT_EQ(got[10], right("Std Dev =", 50) + " " + right("0.0000", 14));
}

TEST_F(SolutionReport, ARowThatCannotBeEvaluatedShowsTheErrorAndAddsNothing) {
  setFunction({"sqrt(x)"});
  setData({{-4, 1}, {4, 3}});
  const std::vector<std::string> got = lines();
  EXPECT_EQ(got[8], "    1        -4.0000         1.0000 " + std::string(5, ' ') + "{!sqrt(-4)}");
  // Only row 2 adds to the sum, (2 - 3)^2 = 1, but the failed row still counts in the divisor.
  EXPECT_EQ(got.back(), right("Std Dev =", 50) + " " + right("0.7071", 14));  // sqrt(1 / 2)
}

TEST_F(SolutionReport, FiguresOfManyRowsWithoutTheirValuesAreThoseWithThem) {
  // Rows well past one piece of 4096, a block that starts at row 3, and failing rows in the
  // first piece, across a piece's end and in the last.
  setFunction({"sqrt(x)"});
  constexpr int kRows = 10'000;
  // Room for all rows and the unused element 0, needed before setData writes by index.
  p.data.resize(kRows + 1);
  std::vector<DataPair> rows;
  for (int i = 1; i <= kRows; ++i) {
    // Counted from row 3, rows 4098 and 4099 are numbers 4095 and 4096 from 0: the last of one
    // piece and the first of the next. A negative x makes the root fail.
    const bool fails = i == 5 || i == 4098 || i == 4099 || i == kRows - 1;
    rows.push_back({fails ? -1.0 * i : 0.5 * i, 0.01 * (i % 97)});
  }
  setData(rows);
  p.blockFirst = 3;
  p.blockLast = kRows;
  const BlockResiduals with = blockResiduals(p, code);
  const BlockResiduals without = blockResiduals(p, code, false);
  // Failed rows keep their place among the values: rows 3 to 10000 make 9998.
  EXPECT_EQ(with.values.size(), std::size_t{kRows - 2});
  EXPECT_TRUE(without.values.empty());
  EXPECT_EQ(without.rows.first, with.rows.first);
  EXPECT_EQ(without.rows.last, with.rows.last);
  // Compared exactly, so both ways must add the squares with the same rounding; a changed order of
  // summing in one of them can fail here.
  EXPECT_EQ(without.sumOfSquares, with.sumOfSquares);
  EXPECT_EQ(without.standardDeviation, with.standardDeviation);
  ASSERT_EQ(without.failures.size(), 4u);
  ASSERT_EQ(with.failures.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(without.failures[k].row, with.failures[k].row);
    EXPECT_EQ(without.failures[k].error.view(), with.failures[k].error.view());
  }
  EXPECT_EQ(with.failures[1].row, 4098 - 3);  // rows of the block from 0
}

TEST_F(SolutionReport, StopAfterAConstantLeavesOutTheDataTable) {
  setFunction({"a*x+b"});
  setData({{1, 1}});
  // The first question comes after the line for a, so b is not listed either.
  const std::vector<std::string> got = lines(1);
  ASSERT_EQ(got.size(), 7u);
  EXPECT_EQ(got[5], "       a = 0.0000         ");
  EXPECT_EQ(got[6], "");
  // Stopped after the first data row: no more rows and no deviation.
  p.fitType = FitType::NormalisedFit;
  // Questions 1 and 2 follow the constants, and 3 follows the data row. Run to its end, the report
  // would have a 13th entry, the deviation.
  const std::vector<std::string> stopped = lines(3);
  EXPECT_EQ(stopped.size(), 12u);
  EXPECT_EQ(stopped.back(), "");
}

TEST_F(SolutionReport, MinimumMaximumAndSolveTellWhereTheSolutionLies) {
  setFunction({"x*x+1"});
  p.searchMin = -5;
  p.searchMax = 5;
  struct Case {
    FitType type;
    const char* title;
    // Padded to the eight letters of "solution", which keeps the result line's columns the same
    // for all three types.
    const char* word;
  };
  const Case cases[] = {
      {FitType::FindMinimum, "         Minimun Function Value", "minimum "},
      {FitType::FindMaximum, "         Maximun Function Value", "maximum "},
      {FitType::Solve, "           Solve the Function", "solution"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    p.fitType = c.type;
    // One element for each type of search, all alike, so the loop need not know which one a type
    // reads.
    p.solutionX = {0.5, 0.5, 0.5};
    // Until a search of the type has run, the report says so in place of a result.
    p.solutionSearched = {};
    // Drops the padding. "solution" has no blank: find gives npos, and substr then takes the whole
    // word.
    const std::string word = std::string(c.word).substr(0, std::string(c.word).find(' '));
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           c.title, "   **********************************", "", "  f(x) = x*x+1",
                           "", "", "No search for the " + word + " yet: press ^N to search.", ""}));
    p.solutionSearched = {true, true, true};
    const std::vector<std::string> expected = {
        c.title,
        "   **********************************",
        "",
        "  f(x) = x*x+1",
        "",
        "",
        std::string("Function ") + c.word + " occurs at :" + right("x", 9) + "  = 0.5000",
        right("where f(", 37) + "x) = 1.2500",
        "",
        "",
        "      Range : x = -5  to  5",
        "",
    };
    EXPECT_EQ(lines(), expected);
  }
}

TEST_F(SolutionReport, SolutionOnARangeEndAsShownGetsTheWarning) {
  setFunction({"x"});
  p.fitType = FitType::FindMaximum;
  p.solutionSearched[1] = true;
  p.searchMin = -1;
  p.searchMax = 2;
  struct Case {
    Real x;
    bool warned;
  };
  // What counts is the value at four decimals: -1 + 1e-5 shows as -1.0000 and is warned about,
  // 1.999 shows as 1.9990 and is not.
  const Case cases[] = {{2, true},         {2 - 1e-9, true}, {-1, true},
                        {-1 + 1e-5, true}, {1.999, false},   {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    p.solutionX[1] = c.x;
    const std::vector<std::string> got = lines();
    // The last entry is the empty one after the final line end, so the warning is the one before
    // it.
    EXPECT_EQ(got[got.size() - 2] == "*** Warning : Solution lies on boundary.", c.warned);
  }
}

TEST_F(SolutionReport, WhereLineShowsTheErrorTextWhenFCannotBeEvaluated) {
  setFunction({"ln(x)"});
  p.fitType = FitType::Solve;
  // Element 2 belongs to Solve, as element 1 does to FindMaximum.
  p.solutionX[2] = -2;
  p.solutionSearched[2] = true;
  p.searchMin = -3;
  EXPECT_EQ(lines()[7], right("where f(", 37) + "x) = {!ln(-2)}");
}

}  // namespace
}  // namespace vexa::fit
