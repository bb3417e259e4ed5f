// The file chooser on the headless console, over a real directory tree made for each test.
#include "filechooser/file_chooser.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/headless_device.h"
#include "platform/host_files.h"
#include "screen/colours.h"
#include "screen/console.h"
#include "screen/popups.h"
#include "tests/support/screen_text.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_tree.h"

namespace vexa::testing {
namespace {

using filechooser::chooseFile;

struct Chosen {
  std::string name;
  std::string pattern;
  bool cancelled = false;
  bool finished = false;  // false: the keys ran out while the chooser waited
  platform::ScreenBuffer screen{};
  std::size_t beeps = 0;
};

class FileChooserTest : public ::testing::Test {
 protected:
  // Runs the chooser on name with the keys of script, its field at column 28 of row 8.
  Chosen choose(std::string_view script, std::string name, std::uint8_t attribute = 0x30) {
    platform::HeadlessDevice& device = attachScript(script);
    screen::initPopups();
    screen::setWindow(1, 1, 80, 25);
    screen::setColour(3);
    screen::clearWindow();
    screen::gotoXY(28, 8);
    Chosen c;
    c.pattern = "";
    bool insertMode = true;
    try {
      chooseFile(name, c.pattern, insertMode, c.cancelled, attribute, 45, colours);
      c.finished = true;
      screen::present();
    } catch (const platform::ScriptEnded&) {
    }
    c.name = name;
    c.screen = device.shown();
    c.beeps = device.beeps().size();
    return c;
  }

  // Screen row of the frame's top for a list of n entries, and of entry line k (1-based).
  static int frameTop(int n) { return (23 - std::min(n, 19)) / 2; }
  static int listRow(int n, int k) { return frameTop(n) + 2 + k; }
  static std::string rowOf(const Chosen& c, int row) { return rowText(c.screen, row, 17, 61); }

  TempTree tree;
  screen::WindowColours colours = screen::colourWindowColours;
};

TEST_F(FileChooserTest, AStarIsListedAsStarDotStarAndEnterPicksTheHighlightedFile) {
  tree.file("b.txt", "hello");
  tree.file("a.fit");
  tree.directory("sub");
  Chosen c = choose("*{Enter}", "*.fit");
  ASSERT_FALSE(c.finished);
  const int top = frameTop(4);
  EXPECT_EQ(rowText(c.screen, top, 15, 62).substr(0, 19), "\xC9" + std::string(17, '\xCD') + "C");
  EXPECT_EQ(rowOf(c, top + 1), (tree.path() + "/*.*").append(45 - tree.path().size() - 4, ' '));
  EXPECT_EQ(rowOf(c, top + 2).substr(0, 24), "2 directories,  2 files ");
  EXPECT_EQ(rowOf(c, listRow(4, 1)).substr(0, 14), " a       .fit ");
  EXPECT_EQ(rowOf(c, listRow(4, 2)).substr(0, 22), " b       .txt        5");
  EXPECT_EQ(rowOf(c, listRow(4, 3)).substr(0, 26), " sub/          < sub-dir >");
  EXPECT_EQ(rowOf(c, listRow(4, 4)).substr(0, 26), " ../           < sub-dir >");
  EXPECT_EQ(attrAt(c.screen, 17, listRow(4, 1)), colours.cursor);
  EXPECT_EQ(attrAt(c.screen, 17, listRow(4, 2)), colours.text);
  EXPECT_EQ(attrAt(c.screen, 17, top + 1), colours.header);
  EXPECT_EQ(attrAt(c.screen, 15, top), colours.border);

  c = choose("*{Enter}{Down}{Enter}", "*.fit");
  ASSERT_TRUE(c.finished);
  EXPECT_FALSE(c.cancelled);
  EXPECT_EQ(c.name, "b.txt");
  EXPECT_EQ(c.pattern, "*.*");
  // The list is gone and the screen is as it was, the field left in its attribute.
  EXPECT_EQ(rowText(c.screen, listRow(4, 1), 1, 14), std::string(14, ' '));
  EXPECT_EQ(attrAt(c.screen, 29, 8), 0x30);
}

TEST_F(FileChooserTest, StepsIntoADirectoryAndBackThroughTheParentEntry) {
  tree.file("top.fit");
  tree.file("sub/inner.fit");
  tree.file("sub/other.txt");
  // top.fit, sub/, ../ : Down to sub/, Enter lists it with the same pattern.
  Chosen c = choose("{Enter}{Down}{Enter}", "*.fit");
  ASSERT_FALSE(c.finished);
  EXPECT_EQ(rowOf(c, frameTop(2) + 1).substr(0, tree.path().size() + 10),
            tree.path() + "/sub/*.fit");
  EXPECT_EQ(rowOf(c, listRow(2, 1)).substr(0, 14), " inner   .fit ");
  EXPECT_EQ(rowOf(c, listRow(2, 2)).substr(0, 4), " ../");

  c = choose("{Enter}{Down}{Enter}{Enter}", "*.fit");
  EXPECT_EQ(c.name, "sub/inner.fit");
  EXPECT_EQ(c.pattern, "*.fit");

  c = choose("{Enter}{Down}{Enter}{Down}{Enter}{Enter}", "*.fit");
  EXPECT_EQ(c.name, "top.fit");
  // The process's current directory never moved.
  EXPECT_EQ(platform::currentDirectory(), tree.path());
}

TEST_F(FileChooserTest, AChosenFileComesBackBareOrWithItsPath) {
  tree.file("top.fit");
  tree.file("work/run1/x.fit");
  tree.file("work/y.fit");
  std::filesystem::current_path(tree.path() + "/work");
  struct Case {
    const char* typed;
    std::string expected;
  };
  const Case cases[] = {
      {"y.fit{Enter}", "y.fit"},
      {"run1/*.fit{Enter}{Enter}", "run1/x.fit"},
      {"run1\\*.fit{Enter}{Enter}", "run1/x.fit"},  // "\" typed as a separator
      {"../top.fit{Enter}", tree.path() + "/top.fit"},
      {"./run1/../y.fit{Enter}", "y.fit"},
      {"new.fit{Enter}", "new.fit"},  // a file that does not exist yet: to be saved
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed);
    const Chosen c = choose(k.typed, "*.fit");
    ASSERT_TRUE(c.finished);
    EXPECT_FALSE(c.cancelled);
    EXPECT_EQ(c.name, k.expected);
  }
  // An absolute path inside the current directory comes back relative.
  const std::string typed = tree.path() + "/work/run1/x.fit{Enter}";
  EXPECT_EQ(choose(typed, "").name, "run1/x.fit");
  std::filesystem::current_path(tree.path());
}

TEST_F(FileChooserTest, TwentyEntriesShowNineteenRowsAndPgDnReachesTheLast) {
  for (int i = 1; i <= 19; ++i) tree.file("f" + std::to_string(100 + i) + ".fit");
  Chosen c = choose("{Enter}{PgDn}", "*.fit");
  const int top = frameTop(20);
  EXPECT_EQ(top, 2);
  EXPECT_EQ(rowOf(c, listRow(20, 1)).substr(0, 14), " f102    .fit ");  // entry 2 at the top
  EXPECT_EQ(rowOf(c, listRow(20, 19)).substr(0, 4), " ../");            // entry 20 at the bottom
  EXPECT_EQ(attrAt(c.screen, 17, listRow(20, 19)), colours.cursor);
  EXPECT_EQ(rowText(c.screen, top + 22, 15, 15), "\xC8");  // the frame ends under row 19

  // Down past the last row scrolls by one line; Up past the first scrolls back.
  c = choose("{Enter}{Down*19}", "*.fit");
  EXPECT_EQ(rowOf(c, listRow(20, 1)).substr(0, 14), " f102    .fit ");
  EXPECT_EQ(attrAt(c.screen, 17, listRow(20, 19)), colours.cursor);
  EXPECT_EQ(attrAt(c.screen, 17, listRow(20, 18)), colours.text);
  c = choose("{Enter}{End}{Up*19}", "*.fit");
  EXPECT_EQ(rowOf(c, listRow(20, 1)).substr(0, 14), " f101    .fit ");
  EXPECT_EQ(attrAt(c.screen, 17, listRow(20, 1)), colours.cursor);
  // Home after End shows the first entry again, highlighted.
  c = choose("{Enter}{End}{Home}", "*.fit");
  EXPECT_EQ(rowOf(c, listRow(20, 1)).substr(0, 14), " f101    .fit ");
  EXPECT_EQ(attrAt(c.screen, 17, listRow(20, 1)), colours.cursor);
  c = choose("{Enter}{PgDn}{PgUp}{Enter}", "*.fit");
  EXPECT_EQ(c.name, "f101.fit");
}

TEST_F(FileChooserTest, EscInTheFieldOrTheListCancelsWithTheNameGiven) {
  tree.file("a.fit");
  Chosen c = choose("abc{Esc}", "old.fit");
  ASSERT_TRUE(c.finished);
  EXPECT_TRUE(c.cancelled);
  EXPECT_EQ(c.name, "old.fit");
  EXPECT_EQ(c.pattern, "");

  c = choose("{Enter}{Esc}", "*.fit");
  ASSERT_TRUE(c.finished);
  EXPECT_TRUE(c.cancelled);
  EXPECT_EQ(c.name, "*.fit");
  EXPECT_EQ(c.pattern, "*.fit");

  c = choose("{^Y}{Esc}", "old.fit");
  EXPECT_TRUE(c.cancelled);
  EXPECT_EQ(c.name, "old.fit");
  // An emptied field is an empty name, not a cancel.
  c = choose("{^Y}{Enter}", "old.fit");
  EXPECT_FALSE(c.cancelled);
  EXPECT_EQ(c.name, "");
}

TEST_F(FileChooserTest, APathThatDoesNotExistIsToldAndCancels) {
  tree.file("a.fit");
  Chosen c = choose("nodir/*.fit{Enter}", "*.fit");
  ASSERT_FALSE(c.finished);  // the message box waits for Esc
  EXPECT_NE(screenDump(c.screen).find(" nodir = Invalid path  <ESC>"), std::string::npos)
      << screenDump(c.screen);
  c = choose("nodir/*.fit{Enter}{Enter}x{Esc}", "*.fit");  // only Esc closes the box
  ASSERT_TRUE(c.finished);
  EXPECT_TRUE(c.cancelled);
  EXPECT_EQ(c.name, "*.fit");
  // A file used as a directory is no path either.
  c = choose("a.fit/x.fit{Enter}{Esc}", "");
  EXPECT_TRUE(c.cancelled);
}

TEST_F(FileChooserTest, QuickFindJumpsToTheFirstNameStartingWithTheTypedLetters) {
  tree.file("alpha.fit");
  tree.file("beta.fit");
  tree.file("beta2.fit");
  tree.directory("Backup");
  // alpha.fit, beta.fit, beta2.fit, Backup/, ../
  Chosen c = choose("{Enter}b", "*.fit");
  EXPECT_EQ(rowOf(c, frameTop(5) + 2).substr(0, 15), "Quick find : b ");
  EXPECT_EQ(attrAt(c.screen, 17, listRow(5, 2)), colours.cursor);
  c = choose("{Enter}beta2", "*.fit");
  EXPECT_EQ(attrAt(c.screen, 17, listRow(5, 3)), colours.cursor);
  c = choose("{Enter}B", "*.fit");  // capitals find the directory
  EXPECT_EQ(attrAt(c.screen, 17, listRow(5, 4)), colours.cursor);
  // A letter that finds nothing clears the text with a beep; the highlight stays.
  c = choose("{Enter}betx", "*.fit");
  EXPECT_EQ(c.beeps, 1u);
  EXPECT_EQ(rowOf(c, frameTop(5) + 2).substr(0, 24), "2 directories,  3 files ");
  EXPECT_EQ(attrAt(c.screen, 17, listRow(5, 2)), colours.cursor);
  // A key that is no name character ends quick find.
  c = choose("{Enter}b ", "*.fit");
  EXPECT_EQ(rowOf(c, frameTop(5) + 2).substr(0, 13), "2 directories");
  c = choose("{Enter}beta2{Enter}", "*.fit");
  EXPECT_EQ(c.name, "beta2.fit");
}

TEST_F(FileChooserTest, F6RecoloursThePartsAndTheColoursLast) {
  tree.file("a.fit");
  // Border: one step right (blue 1 to green 2); Down to Text: one step left; x ends the mode.
  Chosen c = choose("{Enter}{F6}{Right}{Down}{Left}x", "*.fit");
  EXPECT_EQ(colours.border, 0x72);
  EXPECT_EQ(colours.text, 0x73);
  const int top = frameTop(2);
  EXPECT_EQ(attrAt(c.screen, 15, top), 0x72);
  EXPECT_EQ(attrAt(c.screen, 17, listRow(2, 2)), 0x73);  // the row not highlighted
  EXPECT_EQ(rowTrimmed(c.screen, 25), "");               // the colour bar is gone
  // Other extended keys are ignored in colour mode; the list then goes on as before.
  c = choose("{Enter}{F6}{F2}{Up}{Right}x{Enter}", "*.fit");
  EXPECT_EQ(colours.cursor, 0x4F);
  EXPECT_EQ(c.name, "a.fit");
}

TEST_F(FileChooserTest, AFullListSaysSoInItsHeader) {
  for (int i = 0; i < 300; ++i) tree.file("f" + std::to_string(1000 + i) + ".fit");
  const Chosen c = choose("{Enter}", "*.fit");
  EXPECT_EQ(rowOf(c, frameTop(255) + 2).substr(0, 43),
            "1 directory,  254 files  (too many files)  ");
}

TEST_F(FileChooserTest, WithoutAFieldTheNameIsUsedAsItIs) {
  tree.file("sub/x.fit");
  tree.file("a*b.fit");
  Chosen c = choose("{Enter}", "sub/*.fit", 0);
  EXPECT_EQ(c.name, "sub/x.fit");
  // A file whose name holds a wildcard is chosen like any other.
  c = choose("{Enter}", "*.fit", 0);
  EXPECT_EQ(c.name, "a*b.fit");
}

}  // namespace
}  // namespace vexa::testing
