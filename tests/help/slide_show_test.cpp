// Slide-show files: the numbers of a line, the first line passed over and the last not run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/slide_show.h"

namespace vexa::help {
namespace {

TEST(SlideShow, NumbersOfALine) {
  struct Case {
    std::string line;
    int delay, action;
  };
  const Case cases[] = {
      {"10 3", 10, 3},     {"50", 50, 50},   // one number: delay and action
      {"  7   2  ", 7, 2}, {"abc 5", 0, 5},  // not an integer: 0
      {"5 x", 5, 0},       {"", 0, 0},
      {"10\t3", 0, 0},  // only blanks separate: "10\t3" is one text and no integer
      {"-4 9 12", -4, 9},  {"$10 1", 16, 1},  // the integer reading of the run time
  };
  for (const Case& c : cases) {
    const SlideStep step = parseSlideLine(c.line);
    EXPECT_EQ(step.delay, c.delay) << '"' << c.line << '"';
    EXPECT_EQ(step.action, c.action) << '"' << c.line << '"';
  }
}

std::vector<SlideStep> steps(std::string text) {
  SlideShowReader reader;
  reader.openText(std::move(text));
  reader.skipLine();
  std::vector<SlideStep> out;
  for (SlideStep step; reader.nextStep(step);) out.push_back(step);
  return out;
}

TEST(SlideShow, FirstLineSkippedLastLineNotRun) {
  EXPECT_TRUE(steps("Demo show\r\n").empty());          // one line: nothing runs
  EXPECT_TRUE(steps("Demo show\r\n10 1\r\n").empty());  // its last line never runs
  const std::vector<SlideStep> run = steps("Demo\r\n10 1\r\n20 2\r\n\r\n");
  ASSERT_EQ(run.size(), 2u);
  EXPECT_EQ(run[1].delay, 20);
  EXPECT_EQ(run[1].action, 2);
  // A last line without a line end is the last one too; LF and CR alone end lines as well.
  EXPECT_EQ(steps("Demo\n5 5\n6 6\n7 7").size(), 2u);
  EXPECT_EQ(steps("Demo\r5 5\r6 6").size(), 1u);
  EXPECT_TRUE(steps("").empty());
}

TEST(SlideShow, LongLinesKeepTheirStart) {
  const std::vector<SlideStep> run = steps("x\r\n3 4" + std::string(1000, ' ') + "9\r\nend\r\n");
  ASSERT_EQ(run.size(), 1u);
  EXPECT_EQ(run[0].action, 4);
}

TEST(SlideShow, FileThatCannotBeOpened) {
  SlideShowReader reader;
  EXPECT_FALSE(reader.open("/nonexistent/slides.shw"));
  EXPECT_FALSE(reader.open("/dev/zero"));  // its one line would never end
  SlideStep step;
  EXPECT_FALSE(reader.nextStep(step));
}

}  // namespace
}  // namespace vexa::help
