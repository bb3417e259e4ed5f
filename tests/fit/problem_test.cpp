// The problem record's defaults and its constant-table upkeep.
#include "fit/problem.h"

#include <gtest/gtest.h>

namespace vexa::fit {
namespace {

// Checks the defaults resetProblem sets, the rebuilding of the constant table and the choice of
// rows for a fit. The table and row tests reset a record, change a few fields and read back what
// the call under test made of them. uses builds the per-slot flags rebuildConstantTable takes:
// listed slots are true, the others false, and a slot must lie between 0 and MAX_CONSTANTS.
std::array<bool, MAX_CONSTANTS + 1> uses(std::initializer_list<int> slots) {
  std::array<bool, MAX_CONSTANTS + 1> used{};
  for (int s : slots) used[s] = true;
  return used;
}

TEST(Problem, StartsWithTheDefaults) {
  Problem p;
  // The record is dirtied first, so that a reset which skipped these fields would show up below.
  p.functionLines[3] = "junk";
  p.constants[5] = {"a", 2, '*'};
  resetProblem(p);
  for (const auto& line : p.functionLines) EXPECT_EQ(line, "");
  EXPECT_EQ(p.constants[independentSlot].name, "x");
  EXPECT_EQ(p.constants[5].name, "");
  EXPECT_EQ(p.constants[5].fitMark, ' ');
  EXPECT_EQ(p.constantCount, 0);
  EXPECT_EQ(p.dataCount, 0);
  EXPECT_EQ(p.fitType, FitType::NormalisedFit);
  EXPECT_EQ(p.maxIter, 500);
  EXPECT_DOUBLE_EQ(p.tol, 1e-4);
  EXPECT_EQ(p.tolDigit, '4');
  EXPECT_DOUBLE_EQ(p.searchMin, -1e10);
  EXPECT_DOUBLE_EQ(p.searchMax, 1e10);
  EXPECT_EQ(p.realFormat.kind, core::RealKind::Auto);
  EXPECT_EQ(p.realFormat.decimals, 4);
  EXPECT_EQ(p.outputDestination, 1);
  EXPECT_EQ(p.outputFileName, "vexa.out");
  EXPECT_EQ(p.dataFilePattern, "*.fit");
  EXPECT_EQ(p.dataFileName, "*.fit");
  EXPECT_EQ(p.textFilePattern, "*.*");
  EXPECT_TRUE(p.insertMode);
  EXPECT_EQ(p.blockFirst, 1);
  EXPECT_EQ(p.blockLast, MAX_DATA_PAIRS);
}

TEST(Problem, FitTypeTextsAreTwentyEightCharacters) {
  for (int t = 0; t < kFitTypeCount; ++t)
    EXPECT_EQ(std::string(fitTypeText(static_cast<FitType>(t))).size(), 28u);
  EXPECT_STREQ(fitTypeText(FitType::Solve), "4. Solve function           ");
}

TEST(ConstantTable, OrdersByNameWithPrefixLower) {
  Problem p;
  resetProblem(p);
  p.constants[1].name = "b";
  p.constants[2].name = "a2";
  p.constants[3].name = "a";
  rebuildConstantTable(p, uses({1, 2, 3}), true);
  ASSERT_EQ(p.constantCount, 3);
  // constantOrder holds slots, not names: a is in slot 3, a2 in slot 2 and b in slot 1.
  EXPECT_EQ(p.constantOrder[0], 3);
  EXPECT_EQ(p.constantOrder[1], 2);
  EXPECT_EQ(p.constantOrder[2], 1);
}

TEST(ConstantTable, SuccessFreesUnusedSlotsAndFailureKeepsThem) {
  Problem p;
  resetProblem(p);
  p.constants[1] = {"c", 3, '*'};
  p.constants[2] = {"b", 2, '*'};
  p.constants[4] = {"a", 1, ' '};

  // Slot 1 is not marked as used, yet its name still counts, which gives 3 constants rather than
  // 2.
  rebuildConstantTable(p, uses({2, 4}), false);  // a failed compile clears nothing
  EXPECT_EQ(p.constantCount, 3);
  EXPECT_EQ(p.constants[1].name, "c");

  rebuildConstantTable(p, uses({2, 4}), true);
  EXPECT_EQ(p.constantCount, 2);
  EXPECT_EQ(p.constants[1].name, "");
  EXPECT_EQ(p.constants[1].value, 0);
  EXPECT_EQ(p.constants[1].fitMark, ' ');
  EXPECT_EQ(p.constants[2].value, 2);  // kept slots keep value and mark
  EXPECT_EQ(p.constants[2].fitMark, '*');
  // By name, a in slot 4 comes before b in slot 2; of the two only b carries the mark.
  EXPECT_EQ(p.constantOrder[0], 4);
  EXPECT_EQ(p.constantOrder[1], 2);
  EXPECT_EQ(markedConstants(p), std::vector<int>{2});
}

TEST(FittingRows, BlockIsCutAtTheDataCount) {
  Problem p;
  resetProblem(p);
  p.dataCount = 10;
  EXPECT_EQ(fittingRows(p).first, 1);
  EXPECT_EQ(fittingRows(p).last, 10);
  EXPECT_EQ(fittingRows(p).count(), 10);
  p.blockFirst = 12;
  // A block that starts past the last row counts as empty, where plain 10 - 12 + 1 would give -1.
  EXPECT_EQ(fittingRows(p).count(), 0);
  // Fields beyond the table (a damaged record) still give rows inside it.
  p.blockFirst = -5;
  p.blockLast = 5000;
  p.dataCount = 3000;
  // The first row is raised from -5 to 1. blockLast and dataCount both lie beyond the table, so
  // its size sets the last row.
  EXPECT_EQ(fittingRows(p).first, 1);
  EXPECT_EQ(fittingRows(p).last, MAX_DATA_PAIRS);
}

}  // namespace
}  // namespace vexa::fit
