// vexa's start-up: the main screen as it first appears, "/M", driver registration, quit.
#include <gtest/gtest.h>

#include "fit/problem.h"
#include "platform/graphics.h"
#include "screen/colours.h"
#include "screen/console.h"
#include "tests/support/screen_text.h"
#include "tests/support/vexa_run.h"

namespace vexa::testing {
namespace {

// Starts the program with scripted keys and options and checks the text screen, the cursor, the
// exit code and the global state it leaves. A run whose keys end while the program still waits has
// exit code -1, quitting gives 0 and a failed start gives 1. The colour settings and the driver
// registry are global to the process, so what one run leaves there can be seen by the next.
const std::string kRule37(37, static_cast<char>(205));
const std::string kRule80(80, static_cast<char>(205));

TEST(Startup, MainScreenLayout) {
  const VexaRun run = runVexa("");
  const auto& s = run.screen;
  SCOPED_TRACE(screenDump(s));
  struct Expect {
    int col, row;
    std::string text;
    std::uint8_t attr;
  };
  const Expect expected[] = {
      {1, 1, " Vexa : Function Fitting and Solving", 2},
      {1, 2, kRule37, 2},
      {50, 1, "^D = Edit function data", 3},
      {50, 2, "^L = List current solution", 3},
      {1, 3, "^U   Type of Fit :", 3},
      {20, 3, "0. Function fit (normalised)", 12},
      {50, 3, "^N = Solve", 3},
      {1, 4, "^O.    Output to :", 3},
      {20, 4, "screen ", 12},
      {50, 4, "^G = Graph the results", 3},
      {1, 5, "^T. MaxIter, tol :", 3},
      {20, 5, "500,    1e-4", 12},
      {50, 5, "^Y = Evaluate function", 3},
      {1, 6, "^A. Format Reals :", 3},
      {20, 6, "4 dec places, Auto Sc.  ", 12},
      {50, 6, " ? = Assign values to const's", 3},
      {50, 7, "^Q = Quit.     F1,^P = Help", 3},
      {1, 8, "^R.   Read from disk file : *.fit", 3},
      {1, 9, "^S.     Save to disk file : *.fit", 3},
      {1, 10, "^K. Output disk file name : vexa.out", 3},
      {29, 11, "Vexa 0.1.0", 14},
      {1, 12, kRule80, 2},
      {1, 13, "f(x) =            ", 2},
      {40, 13, "Line 1", 2},
      {55, 13, "F1=Help", 2},
      {70, 13, "Insert   ", 2},
      {1, 24, kRule80, 2},
  };
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.text);
    // The text "screen " at column 20 covers columns 20..26, so trailing blanks are compared too.
    const int last = e.col + static_cast<int>(e.text.size()) - 1;
    EXPECT_EQ(rowText(s, e.row, e.col, last), e.text);
    // The label of a setting is colour 3 and its value colour 12; check the first cell's colour.
    EXPECT_EQ(attrAt(s, e.col, e.row), e.attr);
  }
  EXPECT_EQ(attrAt(s, 28, 8), 12);  // file names are setting values
  for (int row = 14; row <= 23; ++row) EXPECT_EQ(rowTrimmed(s, row), "");
  EXPECT_EQ(cursorAt(s), (CursorPos{1, 14}));
  EXPECT_EQ(run.exitCode, -1);
}

TEST(Startup, FirstKeyClearsTheBannerAndIsTyped) {
  // The key both removes the banner on row 11 and counts as input, and the capital arrives in
  // lower case.
  const VexaRun run = runVexa("S");
  EXPECT_EQ(rowTrimmed(run.screen, 11), "");
  EXPECT_EQ(rowTrimmed(run.screen, 14), "s");
  EXPECT_EQ(fit::problem.functionLines[0], "s");
}

TEST(Startup, MonochromeOptionInAnyCase) {
  for (const char* option : {"/M", "/m"}) {
    SCOPED_TRACE(option);
    RunOptions options;
    options.args = {option};
    const VexaRun run = runVexa("", options);
    EXPECT_TRUE(screen::monochrome);
    EXPECT_EQ(screen::windowColours.border, 0x78);
    EXPECT_EQ(screen::windowColours.cursor, 0x07);
    EXPECT_EQ(screen::fieldAttribute, 0x70);
    EXPECT_EQ(attrAt(run.screen, 1, 1), 0x07);    // colour 2 shown as normal
    EXPECT_EQ(attrAt(run.screen, 20, 3), 0x0F);   // colour 12 shown as bright
    EXPECT_EQ(attrAt(run.screen, 29, 11), 0x0F);  // the banner, colour 14
  }
  // Only the slash form counts. These runs follow monochrome ones in the same process, so they
  // also show that start-up sets the colour values again.
  for (const char* other : {"/X", "M", "-m"}) {
    SCOPED_TRACE(other);
    RunOptions options;
    options.args = {other};
    runVexa("", options);
    EXPECT_FALSE(screen::monochrome);
    EXPECT_EQ(screen::windowColours.border, 0x71);
    EXPECT_EQ(screen::fieldAttribute, 0x30);
  }
}

TEST(Startup, DisplayWithoutColourGetsMonochromeFieldsButColourWindowSet) {
  RunOptions options;
  // Two colours give the fields and the text the values seen under "/M", while the window colours
  // stay those of a colour display.
  options.colours = 2;
  const VexaRun run = runVexa("", options);
  EXPECT_EQ(screen::fieldAttribute, 0x70);
  EXPECT_EQ(screen::windowColours.border, 0x71);  // only "/M" selects the monochrome set
  EXPECT_EQ(attrAt(run.screen, 20, 3), 0x0F);
}

TEST(Startup, FailedDriverRegistrationEndsWithCodeOne) {
  namespace gr = platform::graphics;
  gr::clearDriverRegistry();
  static const gr::DisplayDriver filler{"Filler", {{"Filler", 1, 1, 1, 1, 1}}, 1};
  static gr::DisplayDriver fillers[gr::kMaxDrivers];
  // Takes up all kMaxDrivers places, so the first driver that start-up itself registers is
  // refused; the message on row 1 names it, CGA.
  for (auto& f : fillers) {
    f = filler;
    gr::registerDriver(f);
  }
  const VexaRun run = runVexa("");
  // Emptied again, as a full registry would make the next start-up in this process fail too.
  gr::clearDriverRegistry();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(rowTrimmed(run.screen, 1), "CGA: " + gr::graphErrorMsg(gr::grTooManyDrivers));
  EXPECT_EQ(rowTrimmed(run.screen, 13), "");  // the main screen never appeared
}

TEST(Startup, RegistersTheFiveDisplayFamiliesInOrder) {
  namespace gr = platform::graphics;
  // An empty registry makes the count and the positions those of this start-up alone.
  gr::clearDriverRegistry();
  runVexa("");
  ASSERT_EQ(gr::registeredDriverCount(), 5);
  const char* names[] = {"CGA", "EGA/VGA", "Herc", "AT&T", "PC 3270"};
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(gr::registeredDriver(i)->name, names[i]);
}

TEST(Quit, AsksUntilYOrN) {
  // The keys end at the question, so the screen is seen while it is still open; its 27 characters
  // and a blank put the cursor in column 29.
  VexaRun run = runVexa("ab{^Q}");
  EXPECT_EQ(rowTrimmed(run.screen, 11), "Quit. Are you sure? (Y/N) :");
  EXPECT_EQ(attrAt(run.screen, 1, 11), 14);
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{29, 11}));

  // x, F1 and Enter do not answer the question; n closes it, with the typed text kept and the
  // cursor back behind it, in column 3.
  run = runVexa("ab{^Q}x{F1}{Enter}n");
  EXPECT_EQ(run.exitCode, -1);
  EXPECT_EQ(rowTrimmed(run.screen, 11), "");
  EXPECT_EQ(fit::problem.functionLines[0], "ab");
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{3, 14}));

  // y ends the program with code 0; the main screen is gone by then and the cursor stands on row
  // 22.
  run = runVexa("ab{^Q}y");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(rowTrimmed(run.screen, 1), "");
  EXPECT_EQ(cursorAt(run.screen), (CursorPos{1, 22}));
}

TEST(Quit, UpperCaseYQuitsToo) { EXPECT_EQ(runVexa("{^Q}Y").exitCode, 0); }

}  // namespace
}  // namespace vexa::testing
