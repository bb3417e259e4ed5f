// Columns of numbers for a fit from the command line: the forms of file the reader takes and
// the rows each gives, every fault with the line and column it names, and rows beyond the data
// table's 2000.
#include "files/column_data.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vexa::files {
namespace {

// Feeds texts through readColumnData by way of a string stream and compares what lands in a
// fit::Problem, or the message and line of the fault, with what was expected. readText resets the
// Problem before the read, so a case starts without rows or sigma; the fault test does this by
// hand because it plants a row first. Rows sit in data and sigma from index 1, so a zero-based
// case index has one added. Later tests build long texts to cross the reader's chunks and blocks.
struct Read {
  ColumnDataRead result;
  fit::Problem p;
};

Read readText(const std::string& text, const ColumnChoice& choice = {}) {
  Read r;
  fit::resetProblem(r.p);
  std::istringstream in(text);
  r.result = readColumnData(in, choice, r.p);
  return r;
}

struct Row {
  Real x, y, sigma;
};

TEST(ColumnData, EveryFormOfFileGivesItsRows) {
  struct Case {
    const char* what;
    std::string text;
    ColumnChoice choice;
    std::vector<Row> rows;  // sigma 0: no sigma column chosen
  };
  const ColumnChoice sigma3{"1", "2", "3"};
  // Some cases fix where a header ends and data begins: "t,y,1" is a header although its last
  // field is a number, and "1,2,n/a,nan" is data although two of its fields are no finite numbers,
  // since neither is in a chosen column.
  const std::vector<Case> cases = {
      {"blanks, runs of them and tabs", "1 2\n  3\t\t4  \n", {}, {{1, 2, 0}, {3, 4, 0}}},
      {"commas", "1,2\n3 , 4\n", {}, {{1, 2, 0}, {3, 4, 0}}},
      {"semicolons with decimal points", "1.5;2e3\n-.5;+4\n", {}, {{1.5, 2000, 0}, {-.5, 4, 0}}},
      {"tabs, blanks inside a field kept out", "1\t 2 \t9\n3\t4\t9\n", {}, {{1, 2, 0}, {3, 4, 0}}},
      {"comments and blank lines",
       "# made by hand\n\n1 2\n   \n  # late\n3 4\n",
       {},
       {{1, 2, 0}, {3, 4, 0}}},
      {"CRLF line ends", "t,y\r\n1,2\r\n3,4\r\n", {}, {{1, 2, 0}, {3, 4, 0}}},
      {"a last line without its line end", "1 2\n3 4", {}, {{1, 2, 0}, {3, 4, 0}}},
      {"a header chosen by names",
       "time,s,signal\n1,0.5,2\n3,0.25,4\n",
       {"time", "signal", "s"},
       {{1, 2, 0.5}, {3, 4, 0.25}}},
      {"numbers still choose columns under a header", "a b c\n1 2 3\n", sigma3, {{1, 2, 3}}},
      {"quoted CSV fields",
       "\"t, in s\",\"y \"\"raw\"\"\"\n\"1\",\"2\"\n3,\"4\"\n",
       {"t, in s", "y \"raw\"", ""},
       {{1, 2, 0}, {3, 4, 0}}},
      {"blanks inside the quotes of a number", "\" 1\",\"2 \"\n", {}, {{1, 2, 0}}},
      {"a quoted field over two lines",
       "\"t\",\"long\nname\"\n1,2\n",
       {"t", "long\nname", ""},
       {{1, 2, 0}}},
      {"a quoted comma does not make the separator",
       "\"a,b\" c\n1 2\n",
       {"a,b", "c", ""},
       {{1, 2, 0}}},
      {"columns not chosen may hold anything", "1,2,n/a,nan\n3,4,,x\n", {}, {{1, 2, 0}, {3, 4, 0}}},
      {"a header whose other columns are numbers", "t,y,1\n1,2,3\n", {}, {{1, 2, 0}}},
      {"x and y in any order", "1 2 3\n4 5 6\n", {"3", "1", ""}, {{3, 1, 0}, {6, 4, 0}}},
      {"a first line of numbers with an empty field is data",
       "1,,2\n",
       {"1", "3", ""},
       {{1, 2, 0}}},
      {"below the smallest normal double", "1e-310 2\n", {}, {{1e-310, 2, 0}}},
      // Spreadsheets and editors on other systems begin a UTF-8 file with a byte-order mark.
      {"a byte-order mark before numbers",
       "\xEF\xBB\xBF"
       "1,2\n3,4\n",
       {},
       {{1, 2, 0}, {3, 4, 0}}},
      {"a byte-order mark before a header", "\xEF\xBB\xBFt,y\n1,2\n", {"t", "y", ""}, {{1, 2, 0}}},
      {"a byte-order mark before a comment", "\xEF\xBB\xBF# a, b\n1;2\n", {}, {{1, 2, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Read r = readText(c.text, c.choice);
    ASSERT_TRUE(r.result.ok) << r.result.message;
    ASSERT_EQ(r.result.rows, static_cast<int>(c.rows.size()));
    EXPECT_EQ(r.p.dataCount, r.result.rows);
    // Without a sigma column the vector stays empty instead of being filled with zeros, so the
    // loop below may index it only under the same condition.
    EXPECT_EQ(r.p.sigma.empty(), c.choice.sigma.empty());
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(r.p.data[i + 1].x, c.rows[i].x) << i;
      EXPECT_EQ(r.p.data[i + 1].y, c.rows[i].y) << i;
      if (!c.choice.sigma.empty()) {
        EXPECT_EQ(r.p.sigma[i + 1], c.rows[i].sigma) << i;
      }
    }
    // The table keeps the screen's rows; the fit takes every row read.
    EXPECT_EQ(r.p.data.size(), std::size_t{fit::MAX_DATA_PAIRS} + 1);
    EXPECT_EQ(fit::fittingRows(r.p).count(), r.result.rows);
  }
}

TEST(ColumnData, HeaderNamesAreKept) {
  const Read r = readText("\"time\" signal\n1 2\n");
  ASSERT_TRUE(r.result.ok);
  EXPECT_EQ(r.result.names, (std::vector<std::string>{"time", "signal"}));
}

TEST(ColumnData, EveryFaultNamesItsLineAndColumnAndLeavesTheDataAlone) {
  struct Case {
    const char* what;
    std::string text;
    ColumnChoice choice;
    // 0 when the fault belongs to the file as a whole, such as an unknown name or no data rows.
    std::int64_t line;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a word in a chosen column",
       "t,y\n1,2\n3,abc\n",
       {},
       3,
       "line 3, column 2 (y): 'abc' is not a number"},
      {"never a silent 0 for a number with a tail",
       "1 2\n3 4x\n",
       {},
       2,
       "line 2, column 2: '4x' is not a number"},
      {"nan", "1 nan\n", {}, 1, "line 1, column 2: 'nan' is not a finite number"},
      {"inf", "1 2\n-inf 3\n", {}, 2, "line 2, column 1: '-inf' is not a finite number"},
      {"beyond the doubles",
       "1 1e999\n",
       {},
       1,
       "line 1, column 2: '1e999' is not a finite number"},
      {"an empty field", "1,2\n,4\n", {}, 2, "line 2, column 1 is empty"},
      {"a sign alone", "1 2\n3 +\n", {}, 2, "line 2, column 2: '+' is not a number"},
      {"a line short of a column",
       "1 2 3\n4 5\n",
       {"1", "2", "3"},
       2,
       "line 2 has no column 3: it has 2 columns"},
      {"a column no line has",
       "x y\n1 2\n",
       {"1", "4", ""},
       2,
       "line 2 has no column 4: it has 2 columns"},
      {"a name the header does not hold",
       "t y\n1 2\n",
       {"t", "z", ""},
       0,
       "no column is named 'z'; the header line names 't', 'y'"},
      {"a name without a header",
       "1 2\n",
       {"t", "2", ""},
       0,
       "has no header line to name its columns, so no column is named 't'"},
      {"a zero sigma",
       "1 2 0.5\n3 4 0\n",
       {"1", "2", "3"},
       2,
       "line 2, column 3: the standard deviation 0 is not above 0"},
      {"a negative sigma",
       "t y s\n1 2 -1\n",
       {"1", "2", "s"},
       2,
       "line 2, column 3 (s): the standard deviation -1 is not above 0"},
      {"a quote never closed",
       "1 2\n\"3 4\n5 6\n",
       {},
       2,
       "line 2: a quoted field is not closed by the end of the file"},
      {"only a header", "t y\n", {}, 0, "holds no data rows"},
      {"nothing but comments", "# nothing\n\n", {}, 0, "holds no data rows"},
      {"an empty file", "", {}, 0, "holds no data rows"},
      {"a line without end",
       std::string(kMaxColumnLineLength + 1, '1'),
       {},
       1,
       "line 1 is longer than 1048576 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Read r;
    fit::resetProblem(r.p);
    r.p.dataCount = 1;
    r.p.data[1] = {7, 8};
    std::istringstream in(c.text);
    r.result = readColumnData(in, c.choice, r.p);
    EXPECT_FALSE(r.result.ok);
    EXPECT_EQ(r.result.message, c.message);
    EXPECT_EQ(r.result.line, c.line);
    // In the first case the row 1,2 is good before 3,abc fails. The planted x of 7 would have
    // become 1 if the reader stored rows as it went instead of after the whole text proved good.
    EXPECT_EQ(r.p.dataCount, 1);
    EXPECT_EQ(r.p.data[1].x, 7);
    EXPECT_TRUE(r.p.sigma.empty());
  }
}

TEST(ColumnData, RowsBeyondTheTableOfTheScreenAreAllKept) {
  // More rows than one chunk of the reader holds, so the chunks are joined too.
  constexpr int kRows = 70'000;
  std::string text = "x,y,s\n";
  // sigma runs from 1 to 7. Without the + 1, row 7 would have a sigma of 0, which the reader
  // refuses as a fault.
  for (int i = 1; i <= kRows; ++i)
    text +=
        std::to_string(i) + "," + std::to_string(2 * i) + "," + std::to_string(i % 7 + 1) + "\n";
  const Read r = readText(text, {"x", "y", "s"});
  ASSERT_TRUE(r.result.ok) << r.result.message;
  EXPECT_EQ(r.result.rows, kRows);
  ASSERT_EQ(r.p.data.size(), std::size_t{kRows} + 1);
  ASSERT_EQ(r.p.sigma.size(), std::size_t{kRows} + 1);
  // 65,536 is 2^16. A row lost or repeated at a join would shift those behind it, so row 65,537
  // must still hold x 65,537, y 131,074 and sigma 4.
  for (int i : {1, 65'536, 65'537, kRows}) {
    EXPECT_EQ(r.p.data[static_cast<std::size_t>(i)].x, i);
    EXPECT_EQ(r.p.data[static_cast<std::size_t>(i)].y, 2 * i);
    EXPECT_EQ(r.p.sigma[static_cast<std::size_t>(i)], i % 7 + 1);
  }
  // The fitting block has to reach the last row read, far past the table's 2000, and fittingSigma
  // has to point at the sigma of the block's first row, index 1, so that rows and sigmas stay
  // paired.
  const fit::RowRange block = fit::fittingRows(r.p);
  EXPECT_EQ(block.first, 1);
  EXPECT_EQ(block.last, kRows);
  EXPECT_EQ(fit::fittingSigma(r.p), r.p.sigma.data() + 1);
}

TEST(ColumnData, LinesAcrossTheBlocksOfTheReadingAreWhole) {
  // The input is read 64 KiB at a time: comments put a header whose quoted name goes on over
  // two lines across the first block's end, and rows of CR LF lines of every length after it
  // fall across the later ones (a CR at a block's end, its LF in the next one).
  constexpr std::size_t kBlock = 64 * 1024;
  std::string text;
  while (text.size() < kBlock - 12) text += "# padding\n";
  // A padding line has 10 characters, so the loop stops at 65,530, the first multiple of 10 not
  // below 65,524. The quote before "long" then falls at 65,534 and "name" at 65,540, with the
  // block's end at 65,536 between them; the asserts below hold that layout in place.
  text += "\"t\",\"long\nname\"\r\n";
  ASSERT_LT(text.find("\"long"), kBlock);
  ASSERT_GT(text.find("name\""), kBlock);
  constexpr int kRows = 30'000;
  // Leading zeros change a line's length but not its value: i = 12 gives 12,00012.5, which reads
  // as 12.5. The .5 is exact in binary, so the values can be compared for equality.
  for (int i = 1; i <= kRows; ++i)
    text += std::to_string(i) + "," + std::string(static_cast<std::size_t>(i % 9), '0') +
            std::to_string(i % 1000) + ".5\r\n";
  const Read r = readText(text, {"t", "long\nname", ""});
  ASSERT_TRUE(r.result.ok) << r.result.message;
  ASSERT_EQ(r.result.rows, kRows);
  for (int i = 1; i <= kRows; ++i) {
    ASSERT_EQ(r.p.data[static_cast<std::size_t>(i)].x, i);
    ASSERT_EQ(r.p.data[static_cast<std::size_t>(i)].y, i % 1000 + 0.5) << i;
  }
}

TEST(ColumnData, ColumnNumbersAreDigitsOnly) {
  EXPECT_TRUE(isColumnNumber("1"));
  EXPECT_TRUE(isColumnNumber("12"));
  // The empty text needs refusing on its own account: a check that merely looks for a character
  // other than a digit would accept it.
  for (const char* name : {"", "x", "1a", "-1", " 1"}) EXPECT_FALSE(isColumnNumber(name)) << name;
}

}  // namespace
}  // namespace vexa::files
