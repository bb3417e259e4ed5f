// The main screen's setting names for values that come from elsewhere than its own commands.
#include "work/main_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa::work {
namespace {

TEST(MainScreen, SettingNamesStayInsideTheirTablesForAnyValue) {
  // A data file or a future option may hold any number; the names wrap instead of reading
  // outside their tables.
  const struct {
    int value;
    std::string destination;
    std::string kind;
  } cases[] = {
      {1, "screen ", "Scientific"},  {3, "disk   ", "Natural  "},  {0, "disk   ", "Natural  "},
      {-1, "printer", "Auto Sc.  "}, {-6, "disk   ", "Natural  "}, {7, "screen ", "Scientific"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(destinationName(c.value), c.destination);
    EXPECT_EQ(formatKindName(c.value), c.kind);
  }
}

}  // namespace
}  // namespace vexa::work
