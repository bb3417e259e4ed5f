// Moving among a page's links: Down and Up by lines and columns, and letter jumps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/link_moves.h"

namespace vexa::help {
namespace {

// Links 1..6 on three lines:   1 (col 1)   2 (col 20)   3 (col 40)
//                              4 (col 5)   5 (col 30)
//                                                        6 (col 45)
const std::vector<LinkPlace> kGrid = {{1, 1, 4}, {20, 1, 4}, {40, 1, 4},
                                      {5, 2, 4}, {30, 2, 4}, {45, 3, 4}};

TEST(LinkMoves, DownGoesToTheNextLineAndAlongItToTheColumn) {
  struct Case {
    int from, to;
  };
  const Case cases[] = {
      {1, 4},                  // link 4 does not start left of column 1
      {2, 5},                  // 4 starts left of column 20, 5 follows on its line
      {3, 5},                  // left of 40 as well, and 6 is on a later line
      {4, 6}, {5, 6}, {6, 6},  // no link follows
  };
  for (const Case& c : cases) EXPECT_EQ(linkBelow(kGrid, c.from), c.to) << "from " << c.from;
}

TEST(LinkMoves, UpGoesToTheLineBeforeAndBackAlongItToTheColumn) {
  struct Case {
    int from, to;
  };
  const Case cases[] = {
      {6, 5},  // the last link of line 2 does not start right of column 45
      {5, 2},  // 3 starts right of column 30, 2 does not
      {4, 1},  // back along line 1 to link 1
      {2, 1},  // no earlier line: the walk stops at link 1
      {1, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(linkAbove(kGrid, c.from), c.to) << "from " << c.from;
}

TEST(LinkMoves, DownOnASingleLineGoesToTheLastLink) {
  const std::vector<LinkPlace> line = {{1, 1, 2}, {10, 1, 2}, {20, 1, 2}};
  EXPECT_EQ(linkBelow(line, 1), 3);
  EXPECT_EQ(linkAbove(line, 3), 1);
  // After a show point drawing starts again at the top: a link on an earlier line.
  const std::vector<LinkPlace> again = {{1, 3, 2}, {1, 1, 2}};
  EXPECT_EQ(linkBelow(again, 1), 2);
}

TEST(LinkMoves, LetterJumpWrapsRoundToTheSelectedLink) {
  const std::vector<std::string> texts = {"Second", "Topics", "Over", "Answer", "Third"};
  struct Case {
    int from;
    char letter;
    int to;
  };
  const Case cases[] = {
      {1, 'T', 2},  // the next link holding a T
      {2, 'T', 5},  // from there on
      {5, 'T', 2},  // wrapping round through link 1
      {3, 'O', 1},  // "Over" itself comes last: "Second" holds an o first
      {2, 'Q', 2},  // no link holds it: the selection stays
      {4, 'W', 4},  // only the selected one holds it
  };
  for (const Case& c : cases)
    EXPECT_EQ(letterJump(texts, c.from, c.letter), c.to) << c.from << " " << c.letter;
}

}  // namespace
}  // namespace vexa::help
