// Context help in vexa: F1 on the main screen, the data editor, the constants screen and the
// graph menu shows that context's page and puts the screen back exactly; where the help file
// is found.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "help/context_help.h"
#include "help/viewer.h"
#include "platform/install_paths.h"
#include "tests/support/environment.h"
#include "tests/support/screen_text.h"
#include "tests/support/vexa_run.h"

namespace vexa::help {
namespace {

const std::string kFixtures = HELP_FIXTURES;

class ContextHelpTest : public ::testing::Test {
 protected:
  void SetUp() override { env_.set(platform::kHelpFileVariable, nullptr); }
  testing::Environment env_;
};

// The same cells and the cursor in the same place.
bool sameScreen(const platform::ScreenBuffer& a, const platform::ScreenBuffer& b) {
  return testing::sameCells(a, b) && testing::cursorAt(a) == testing::cursorAt(b);
}

TEST_F(ContextHelpTest, TheHelpFileBesideTheProgramOrWhereVexaHelpSays) {
  EXPECT_TRUE(std::filesystem::equivalent(contextHelpFile("\\vexa\\vexa_s.hlp"),
                                          kFixtures + "/vexa_s.hlp"));
  EXPECT_EQ(contextHelpFile("\\vexa\\no_such.hlp"), "\\vexa\\no_such.hlp");
  env_.set(platform::kHelpFileVariable, "/some/where/else.hlp");
  EXPECT_EQ(contextHelpFile("\\vexa\\vexa_s.hlp"), "/some/where/else.hlp");
}

TEST_F(ContextHelpTest, EachScreenShowsItsPageAndComesBackExactly) {
  struct Case {
    const char* screen;
    const char* keys;  // to the screen
    const char* title;
  };
  const Case cases[] = {
      {"main screen", "a*x", "Main"},
      {"data editor", "{^D}", "Data editor"},
      {"constants screen", "a*x?", "Constants"},
      {"graph menu", "a*x{^G}", "Graph menu"},
  };
  for (const Case& c : cases) {
    const testing::VexaRun before = testing::runVexa(c.keys);
    const testing::VexaRun help = testing::runVexa(std::string(c.keys) + "{F1}");
    const testing::VexaRun after = testing::runVexa(std::string(c.keys) + "{F1}{Esc}");
    EXPECT_NE(testing::rowText(help.screen, 3).find(c.title), std::string::npos)
        << c.screen << "\n"
        << testing::screenDump(help.screen);
    EXPECT_TRUE(sameScreen(before.screen, after.screen)) << c.screen << "\n"
                                                         << testing::screenDump(after.screen);
  }
}

TEST_F(ContextHelpTest, TheViewerGoesOnWhereTheUserLeftIt) {
  // The main screen's link to the data editor's page, then Esc; F1 again shows that page,
  // since context 0 keeps the category shown last.
  const testing::VexaRun run = testing::runVexa("{F1}{Enter}{Esc}{F1}");
  EXPECT_NE(testing::rowText(run.screen, 3).find("Data editor"), std::string::npos)
      << testing::screenDump(run.screen);
}

TEST_F(ContextHelpTest, AMissingFileAsksAndTheNextF1AsksAgain) {
  env_.set(platform::kHelpFileVariable, (kFixtures + "/missing.hlp").c_str());
  const testing::VexaRun before = testing::runVexa("a*x");
  const testing::VexaRun asked = testing::runVexa("a*x{F1}{Esc}{F1}");
  EXPECT_NE(testing::rowText(asked.screen, 11).find(std::string(kNotFoundPrompt)),
            std::string::npos)
      << testing::screenDump(asked.screen);
  const testing::VexaRun back = testing::runVexa("a*x{F1}{Esc}");
  EXPECT_TRUE(sameScreen(before.screen, back.screen)) << testing::screenDump(back.screen);
}

}  // namespace
}  // namespace vexa::help
