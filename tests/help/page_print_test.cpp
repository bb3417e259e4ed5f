// A help page's printed lines: codes left out, repeats expanded, link codes around links, the
// text ending at the first show point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/page_print.h"

namespace vexa::help {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

TEST(PagePrint, LinesOfTheTextUpToTheFirstShowPoint) {
  const std::string body =
      "ab\x02\x1e\x0f"
      "cd\r"
      "\x01\x00\x02Link\x01 \x00\x03-\r"
      "\x01\xff\xff\x05Over\x01\x00\x00\x05\x00"
      "after the show"s;
  EXPECT_EQ(printedPageLines(body, "<", ">"), (Lines{"abcd", "<Link> ---", "<Over>"}));
  EXPECT_EQ(printedPageLines(body, "", ""), (Lines{"abcd", "Link ---", "Over"}));
}

TEST(PagePrint, AnEmptyLastLineIsNotALine) {
  EXPECT_EQ(printedPageLines("one\r\rthree\r\x00\x00\x00"s, "", ""), (Lines{"one", "", "three"}));
  EXPECT_EQ(printedPageLines("no show point"s, "", ""), (Lines{"no show point"}));
  EXPECT_EQ(printedPageLines("\x00\x00\x00"s, "", ""), Lines{});
}

}  // namespace
}  // namespace vexa::help
