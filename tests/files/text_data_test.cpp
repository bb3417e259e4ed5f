// Plain text data: the forms a line may take, and reading lines into the table from a row on.
#include "files/text_data.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vexa::files {
namespace {

TEST(TextData, EveryLineFormOfTwoNumbers) {
  struct Case {
    const char* line;
    bool read;
    Real x;
    Real y;
  };
  const Case cases[] = {
      {"1.5 2", true, 1.5, 2},
      {"1.5,2", true, 1.5, 2},
      {"1.5, 2", true, 1.5, 2},
      {"     1.5     2   and a word", true, 1.5, 2},
      {"1.5E+03 -2e-3", true, 1500, -0.002},
      {".5,-.5", true, 0.5, -0.5},  // the repairs of typed numbers
      {"1.5 2 3", true, 1.5, 2},
      {"word 1 2", false, 0, 0},
      {"1.5\t2", false, 0, 0},  // a tab separates nothing
      {"1.5", false, 0, 0},
      {"1.5 ", false, 0, 0},
      {"1.5,,2", false, 0, 0},
      {"1.5 x", false, 0, 0},
      {"", false, 0, 0},
      {"   ", false, 0, 0},
      {"1e64 2", false, 0, 0},  // beyond the range of the number type
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<TextValues> v = parseTextDataLine(c.line, TextColumns::Both);
    ASSERT_EQ(v.has_value(), c.read);
    if (!v) continue;
    EXPECT_DOUBLE_EQ(v->first, c.x);
    EXPECT_DOUBLE_EQ(v->second, c.y);
  }
  // One column needs only the first field.
  EXPECT_EQ(parseTextDataLine("1.5", TextColumns::XOnly)->first, 1.5);
  EXPECT_EQ(parseTextDataLine("  7,word", TextColumns::YOnly)->first, 7);
  EXPECT_FALSE(parseTextDataLine("x 7", TextColumns::XOnly));
}

struct Table {
  fit::Problem p;
  explicit Table(int rows) {
    fit::resetProblem(p);
    p.dataCount = rows;
    for (int r = 1; r <= rows; ++r) p.data[static_cast<std::size_t>(r)] = {100.0 + r, 200.0 + r};
  }
  TextDataRead read(const std::string& text, int row, TextColumns columns) {
    std::istringstream in(text);
    return readTextData(in, p, row, columns);
  }
  const fit::DataPair& at(int r) const { return p.data[static_cast<std::size_t>(r)]; }
};

TEST(TextData, ReadsFromTheRowGivenSkippingLinesThatAreNoNumbers) {
  Table t(0);
  const TextDataRead r =
      t.read("# x y\r\n1 2\r\n\r\nthree 3\r\n3,4\n  5  6  \n", 1, TextColumns::Both);
  EXPECT_EQ(r.nextRow, 4);
  EXPECT_FALSE(r.readError);
  ASSERT_EQ(t.p.dataCount, 3);
  EXPECT_EQ(t.at(1).x, 1);
  EXPECT_EQ(t.at(2).y, 4);
  EXPECT_EQ(t.at(3).x, 5);
  EXPECT_EQ(t.at(3).y, 6);
}

TEST(TextData, OneColumnKeepsTheOtherOfExistingRowsAndZeroesNewOnes) {
  // x only from row 10 of a 10-row table: row 10 keeps its f(x), rows 11.. get 0.
  Table t(10);
  t.read("1\n2\n3\n", 10, TextColumns::XOnly);
  ASSERT_EQ(t.p.dataCount, 12);
  EXPECT_EQ(t.at(10).x, 1);
  EXPECT_EQ(t.at(10).y, 210);
  EXPECT_EQ(t.at(11).x, 2);
  EXPECT_EQ(t.at(11).y, 0);
  EXPECT_EQ(t.at(12).y, 0);
  EXPECT_EQ(t.at(9).x, 109);  // rows before the start are not touched

  Table u(3);
  u.read("7\n", 2, TextColumns::YOnly);
  EXPECT_EQ(u.p.dataCount, 3);
  EXPECT_EQ(u.at(2).x, 102);
  EXPECT_EQ(u.at(2).y, 7);
}

TEST(TextData, RowTwoThousandIsNeverFilledFromAFile) {
  std::string lines;
  for (int i = 0; i < 10; ++i) lines += std::to_string(i) + " " + std::to_string(i) + "\n";
  Table t(1995);
  const TextDataRead r = t.read(lines, 1995, TextColumns::Both);
  EXPECT_EQ(r.nextRow, 2000);
  EXPECT_EQ(t.p.dataCount, 1999);
  EXPECT_EQ(t.at(1999).x, 4);
  EXPECT_TRUE(r.tableFull);  // lines "5 5" .. "9 9" had no row
  Table full(2000);
  EXPECT_EQ(full.read(lines, 2000, TextColumns::Both).nextRow, 2000);
  EXPECT_EQ(full.at(2000).x, 2100);
  // Only lines of numbers count as left out: a table that took every one is not full.
  Table exact(1995);
  EXPECT_FALSE(exact.read(lines.substr(0, 20) + "end\n\n", 1995, TextColumns::Both).tableFull);
  EXPECT_EQ(exact.p.dataCount, 1999);
}

TEST(TextData, LongLinesAreCutAt255Characters) {
  Table t(0);
  // The second number lies beyond the 255th character, so the line has only one.
  t.read("1" + std::string(260, ' ') + "2\n3 4\n" + std::string(100000, '9') + "\n", 1,
         TextColumns::Both);
  ASSERT_EQ(t.p.dataCount, 1);
  EXPECT_EQ(t.at(1).x, 3);
}

TEST(TextData, AStartRowBeyondTheTableJoinsItsEnd) {
  Table t(2);
  t.read("5 6\n", 50, TextColumns::Both);
  EXPECT_EQ(t.p.dataCount, 3);
  EXPECT_EQ(t.at(3).x, 5);
}

TEST(TextData, AReadErrorStopsWithTheRowsReadSoFar) {
  // Reading this process's memory file from its start fails on every Linux system.
  std::ifstream in("/proc/self/mem", std::ios::binary);
  if (!in.is_open()) GTEST_SKIP() << "no /proc/self/mem";
  Table t(2);
  const TextDataRead r = readTextData(in, t.p, 1, TextColumns::Both);
  EXPECT_TRUE(r.readError);
  EXPECT_EQ(r.nextRow, 1);
  EXPECT_EQ(t.p.dataCount, 2);
}

}  // namespace
}  // namespace vexa::files
