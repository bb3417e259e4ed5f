// The help viewer driven with keys on the headless device over a fixture help file: pages and
// categories, links and their actions, history, bookmarks, find, printing, transitions and
// pauses, the opening dialogue and read errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/viewer.h"
#include "platform/headless_device.h"
#include "platform/memory.h"
#include "platform/printer.h"
#include "screen/console.h"
#include "screen/popups.h"
#include "tests/support/environment.h"
#include "tests/support/key_script.h"
#include "tests/support/screen_text.h"
#include "tests/support/scripted_console.h"
#include "tests/support/temp_tree.h"
#include "tools/helpc/help_book.h"
#include "tools/helpc/help_source.h"

namespace vexa::help {
namespace {

using testing::attrAt;
const HelpResult kEndedByEsc{platform::key::Esc};
using testing::rowText;
using testing::rowTrimmed;

const std::string kViewerFile = std::string(HELP_FIXTURES) + "/viewer.hlp";

// Attributes of the fixture's pages on a colour display.
constexpr std::uint8_t kFrame = 0x1F;
constexpr std::uint8_t kLink = 0x1E;
constexpr std::uint8_t kSelected = 0x71;

// The fixture's first category: the contents page (window 10 4 70 20) with its ten links,
//   line 1: Second Topics Over      line 3: Run Fail
//   line 2: Answer Third            line 4: Back Shell Print
// then two more pages. Topics (category 2) holds pages 4 and 5, Printing (3) pages 6..8 in
// full-screen windows, Slides (4) pages 9 and 10 with pauses.
constexpr int kContentsTop = 4;

// What the printer gets for the Printing category with 66 lines a page: 23 printed lines a
// help page (windows of 25 rows), so after two pages 20 empty lines complete the printer
// page and the third starts a new one.
std::string printedCategory(const std::string& on, const std::string& off) {
  const auto blanks = [](int n) {
    std::string lines;
    for (int i = 0; i < n; ++i) lines += "\r\n";
    return lines;
  };
  return blanks(1) + "Print one with a " + on + "link" + off + ".\r\nSecond line.\r\n" +
         blanks(21) + "Print two.\r\n" + blanks(22 + 20) + "Print three.\r\n" + blanks(22);
}

class ViewerTest : public ::testing::Test {
 protected:
  // Attaches the keys of script, starts the viewer over a screen of dots and opens path.
  platform::HeadlessDevice& start(std::string_view script, const std::string& path = kViewerFile) {
    device_ = &testing::attachScript(script);
    screen::initPopups();
    initHelp();
    screen::setColour(0x07);
    for (int row = 1; row <= 25; ++row) screen::writeAt(std::string(80, '.'), 1, row);
    saveAppScreen();
    try {
      openHelp(path);
    } catch (const platform::ScriptEnded&) {
      // the keys ran out in the opening dialogue: the test reads the screen
    }
    return *device_;
  }
  // showHelp with the keys of script applied first; false when the keys ran out before it
  // returned.
  bool show(int category, std::string_view script = "") {
    try {
      showHelp(category, testing::keys(script));
      return true;
    } catch (const platform::ScriptEnded&) {
      return false;
    }
  }
  void TearDown() override {
    platform::capturePrinterOutput(nullptr);
    platform::setFreeMemoryLimit(std::nullopt);
  }
  static int pageShown() {
    return viewer.file.rememberedPage[static_cast<std::size_t>(viewer.currentCategory - 1)];
  }
  static std::uint8_t selectedOn(int page) {
    return viewer.selectedLink[static_cast<std::size_t>(page - 1)];
  }
  static const platform::ScreenBuffer& screen() { return screen::screen(); }

  platform::HeadlessDevice* device_ = nullptr;
  testing::Environment env_;
};

TEST_F(ViewerTest, PageOverTheCallersScreenWithTheFirstLinkSelected) {
  start("{Esc}");
  ASSERT_TRUE(viewer.helpOpen);
  ASSERT_TRUE(show(1));
  EXPECT_EQ(viewer.helpResult, kEndedByEsc);
  EXPECT_EQ(rowText(screen(), kContentsTop, 10, 10), "\xC9");
  EXPECT_NE(rowText(screen(), kContentsTop).find("Contents"), std::string::npos);
  EXPECT_EQ(rowText(screen(), 20, 70, 70), "\x19");  // pages follow in the category
  EXPECT_EQ(rowText(screen(), 5, 11, 28), "Second Topics Over");
  EXPECT_EQ(rowText(screen(), 8, 11, 26), "Back Shell Print");
  EXPECT_EQ(attrAt(screen(), 11, 5), kSelected);
  EXPECT_EQ(attrAt(screen(), 18, 5), kLink);
  EXPECT_EQ(attrAt(screen(), 10, 4), kFrame);
  EXPECT_EQ(rowText(screen(), 3), std::string(80, '.'));  // the caller's screen around it
  EXPECT_EQ(rowText(screen(), 10, 1, 9), std::string(9, '.'));
}

TEST_F(ViewerTest, CategoryZeroShowsTheCurrentCategoryAtItsRememberedPage) {
  start("{PgDn}{Esc}{Esc}{Esc}{Esc}");
  ASSERT_TRUE(show(1));  // to page 2
  ASSERT_TRUE(show(2));
  EXPECT_EQ(pageShown(), 4);
  ASSERT_TRUE(show(0));
  EXPECT_EQ(viewer.currentCategory, 2);
  EXPECT_EQ(pageShown(), 4);
  ASSERT_TRUE(show(1));
  EXPECT_EQ(pageShown(), 2);
  EXPECT_NE(rowText(screen(), kContentsTop).find("Second"), std::string::npos);
  // A category beyond the file keeps the current one.
  start("{Esc}");
  ASSERT_TRUE(show(9));
  EXPECT_EQ(viewer.currentCategory, 1);
}

TEST_F(ViewerTest, BackspaceGoesBackOnlyAfterAJump) {
  start("{BS}{Esc}");
  ASSERT_TRUE(show(1));
  EXPECT_EQ(pageShown(), 1);
  EXPECT_EQ(viewer.historyPosition, 1);

  // Topics, then back: the contents page with the Topics link still selected.
  start("{Right}{Enter}{BS}{Esc}");
  ASSERT_TRUE(show(1));
  EXPECT_EQ(viewer.currentCategory, 1);
  EXPECT_EQ(pageShown(), 1);
  EXPECT_EQ(selectedOn(1), 2);
  EXPECT_EQ(attrAt(screen(), 18, 5), kSelected);
  EXPECT_EQ(attrAt(screen(), 11, 5), kLink);
  EXPECT_EQ(viewer.historyPosition, 1);  // the jump went to 2, the way back to 1 again
}

TEST_F(ViewerTest, HistoryIsARingOfTwenty) {
  // Bookmarks on pages 1 and 2, then 21 jumps between them: the 21st overwrites the oldest
  // entry, so going back 20 times walks the whole ring and it never runs empty.
  std::string jumps;
  for (int i = 0; i < 21; ++i) jumps += i % 2 == 0 ? "{Ctrl-F1}" : "{Ctrl-F2}";
  start("{Alt-F1}{PgDn}{Alt-F2}" + jumps + "{Esc}");
  ASSERT_TRUE(show(1));
  EXPECT_EQ(viewer.historyPosition, 2);
  for (const HistoryEntry& e : viewer.history) EXPECT_NE(e.page, 0);
  EXPECT_EQ(pageShown(), 1);

  start("{Alt-F1}{PgDn}{Alt-F2}" + jumps + "{BS*20}{Esc}");
  ASSERT_TRUE(show(1));
  EXPECT_EQ(viewer.historyPosition, 2);
  EXPECT_EQ(pageShown(), 1);
  start("{Alt-F1}{PgDn}{Alt-F2}" + jumps + "{BS*21}{Esc}");
  ASSERT_TRUE(show(1));
  EXPECT_EQ(viewer.historyPosition, 1);
  EXPECT_EQ(pageShown(), 2);
}

TEST_F(ViewerTest, PagingStopsAtTheCategorysEnds) {
  start("{Ctrl-PgDn}{PgDn}{Esc}");
  ASSERT_TRUE(show(1));
  EXPECT_EQ(pageShown(), 3);
  EXPECT_EQ(rowText(screen(), kContentsTop, 70, 70), "\x18");  // pages before it
  EXPECT_EQ(rowText(screen(), 20, 70, 70), "\xBC");            // none after it: no arrow
  start("{PgUp}{Ctrl-PgUp}{Esc}");
  ASSERT_TRUE(show(1));
  EXPECT_EQ(pageShown(), 1);
}

TEST_F(ViewerTest, PausesAndTransitionsRunOnTheClockUnlessAKeyIsWaiting) {
  // Page 9: four lines from the top, 10 x 10 ms after each and after the transition. Page 10:
  // show points of 5 and 3, 25 + 9 ms. PgDn on the last page draws nothing again.
  platform::HeadlessDevice& device = start("{Wait}{PgDn}{Wait}{PgDn}{Wait}{Esc}");
  ASSERT_TRUE(show(4));
  EXPECT_EQ(device.nowMs(), 4 * 100 + 100 + 25 + 9);
  EXPECT_EQ(rowText(screen(), 2, 2, 2), "B");  // the second show point drew over the first
  // With the keys typed ahead every pause is left out.
  platform::HeadlessDevice& hurried = start("{PgDn}{Esc}");
  ASSERT_TRUE(show(4));
  EXPECT_EQ(hurried.nowMs(), 0);
}

// A device that keeps every frame shown, to follow a transition step by step.
class RecordingDevice : public platform::HeadlessDevice {
 public:
  using HeadlessDevice::HeadlessDevice;
  void present(const platform::ScreenBuffer& screen) override {
    if (frames.empty() || !testing::sameCells(frames.back(), screen)) frames.push_back(screen);
    HeadlessDevice::present(screen);
  }
  std::vector<platform::ScreenBuffer> frames;
};

TEST_F(ViewerTest, EachTransitionUncoversThePageInItsOrder) {
  // A window of 6 x 2 inner cells full of X; each frame of the transition shows which lines or
  // columns are uncovered so far, as a string of the columns (or lines) holding an X.
  struct Case {
    const char* transition;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {"top", {"1", "12"}},
      {"bottom", {"2", "12"}},
      {"left", {"1", "12", "123", "1234", "12345", "123456"}},
      {"right", {"6", "56", "456", "3456", "23456", "123456"}},
      {"edges", {"1", "16", "126", "1256", "12356", "123456"}},
      {"middle", {"4", "34", "345", "2345", "23456", "123456"}},  // 1 6 2 5 3 4 reversed
  };
  testing::TempTree tree;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.transition);
    const helpc::CompileResult compiled = helpc::compileHelpSource(
        std::string("window 1 1 8 4\ncolour 0x1F 0x17 0x1E 0x71\ncategory One\npage \"T\"\n") +
        "transition " + c.transition + "\n|XXXXXX\n|XXXXXX{show 1}\n");
    ASSERT_TRUE(compiled.ok());
    const std::vector<std::uint8_t> bytes = helpc::writeHelpFile(compiled.book);
    tree.file("t.hlp", std::string(bytes.begin(), bytes.end()));

    RecordingDevice device(testing::keys("{Wait}{Esc}"));
    screen::attachDevice(device);
    screen::initPopups();
    initHelp();
    openHelp(tree.path() + "/t.hlp");
    ASSERT_TRUE(viewer.helpOpen);
    ASSERT_TRUE(show(1));
    const bool byLines = c.steps.size() == 2;
    std::vector<std::string> seen;
    for (const platform::ScreenBuffer& frame : device.frames) {
      std::string uncovered;
      for (int i = 1; i <= (byLines ? 2 : 6); ++i) {
        const int col = byLines ? 2 : i + 1;
        const int row = byLines ? i + 1 : 2;
        if (frame.cells[row - 1][col - 1].ch == 'X') uncovered += static_cast<char>('0' + i);
      }
      if (!uncovered.empty() && (seen.empty() || seen.back() != uncovered))
        seen.push_back(uncovered);
    }
    EXPECT_EQ(seen, c.steps);
    EXPECT_EQ(device.nowMs(), static_cast<std::int64_t>(c.steps.size()) + 1);
  }
}

TEST_F(ViewerTest, BookmarksSetWithAltAndUsedWithCtrl) {
  start("{Ctrl-F3}{Esc}");
  ASSERT_TRUE(show(1));
  EXPECT_EQ(pageShown(), 1);
  EXPECT_EQ(viewer.historyPosition, 1);

  start("{PgDn}{Alt-F3}{Ctrl-F3}{PgUp}{Ctrl-F3}{Esc}");
  ASSERT_TRUE(show(1));
  EXPECT_EQ(pageShown(), 2);
  EXPECT_EQ(viewer.bookmarks[2].page, 2);
  EXPECT_EQ(viewer.historyPosition, 2);  // only the jump from page 1 went onto the history
  EXPECT_EQ(viewer.history[1].page, 1);
}

TEST_F(ViewerTest, LettersJumpToTheNextLinkHoldingThem) {
  start("q{Esc}");
  ASSERT_TRUE(show(1));
  EXPECT_EQ(selectedOn(1), 1);
  start("t{Esc}");
  ASSERT_TRUE(show(1));
  EXPECT_EQ(selectedOn(1), 2);
  EXPECT_EQ(attrAt(screen(), 11, 5), kLink);
  EXPECT_EQ(attrAt(screen(), 17, 5), 0x17);  // the blank between stays text
  EXPECT_EQ(attrAt(screen(), 18, 5), kSelected);
  EXPECT_EQ(attrAt(screen(), 23, 5), kSelected);
  EXPECT_EQ(attrAt(screen(), 24, 5), 0x17);
}

TEST_F(ViewerTest, ArrowsHomeAndEndMoveTheSelection) {
  start("{Down}{Down}{Right}{Up}{End}{Home}{Left}{Esc}");
  ASSERT_TRUE(show(1));
  EXPECT_EQ(selectedOn(1), 1);
  start("{Down}{Down}{Right}{Up}{Esc}");
  ASSERT_TRUE(show(1));
  EXPECT_EQ(selectedOn(1), 4);  // 1 -> Answer -> Run -> Fail -> Answer
  start("{End}{Right}{Esc}");
  ASSERT_TRUE(show(1));
  EXPECT_EQ(selectedOn(1), 10);
}

TEST_F(ViewerTest, ExitKeysEndTheViewerWithTheirCode) {
  start("x{F9}");
  viewer.helpExitKeys = {platform::Key{'X'}, platform::extendedKey(67)};  // X, F9
  ASSERT_TRUE(show(1));
  EXPECT_EQ(viewer.helpResult, HelpResult{platform::Key{'X'}});
  ASSERT_TRUE(show(1));
  EXPECT_EQ(viewer.helpResult, HelpResult{platform::extendedKey(67)});
}

TEST_F(ViewerTest, LinksToPagesCategoriesAndValues) {
  start("{Right*3}{Enter}");
  ASSERT_TRUE(show(1));
  EXPECT_EQ(viewer.helpResult, (HelpResult{{}, 42}));

  // A link into another category switches to it, and puts the caller's screen back around
  // the new window.
  start("{Right}{Enter}{Esc}");
  ASSERT_TRUE(show(1));
  EXPECT_EQ(viewer.currentCategory, 2);
  EXPECT_EQ(pageShown(), 4);
  EXPECT_EQ(rowText(screen(), kContentsTop, 10, 10), ".");
  EXPECT_EQ(rowText(screen(), 9, 21, 37), "Apples and pears.");
}

TEST_F(ViewerTest, AnOverlayLinkLeavesThePageBeforeAroundTheNewWindow) {
  start("{Right*2}{Enter}{Esc}");
  ASSERT_TRUE(show(1));
  EXPECT_EQ(pageShown(), 5);
  EXPECT_EQ(rowText(screen(), 11, 31, 35), "Zebra");
  EXPECT_EQ(rowText(screen(), kContentsTop, 10, 10), "\xC9");  // the contents page's frame stays
  EXPECT_EQ(rowText(screen(), 5, 11, 16), "Second");
  // The next page drawn puts the caller's screen back again.
  start("{Right*2}{Enter}{PgUp}{Esc}");
  ASSERT_TRUE(show(1));
  EXPECT_EQ(pageShown(), 4);
  EXPECT_EQ(rowText(screen(), kContentsTop, 10, 10), ".");
}

TEST_F(ViewerTest, BackLinkOnAFreshHistoryStaysAndRedraws) {
  start("{Right*7}{Enter}{Esc}");
  ASSERT_TRUE(show(1));
  EXPECT_EQ(pageShown(), 1);
}

TEST_F(ViewerTest, CommandLinksRunOnAClearedScreenAndWait) {
  start("{Right*5}{Enter}");
  ASSERT_FALSE(show(1));  // the keys run out at "Any key to return.."
  std::string all = testing::screenDump(screen());
  EXPECT_NE(all.find(" >printf 'ran\\n'"), std::string::npos) << all;
  EXPECT_NE(all.find("\nran\n"), std::string::npos) << all;
  EXPECT_NE(all.find("Any key to return.."), std::string::npos) << all;

  // A failing command waits too, although its link does not ask for it; then the next link is
  // selected and the page is back.
  start("{Right*6}{Enter}");
  ASSERT_FALSE(show(1));
  EXPECT_NE(testing::screenDump(screen()).find("Any key to return.."), std::string::npos);
  start("{Right*6}{Enter}x{Esc}");
  ASSERT_TRUE(show(1));
  EXPECT_EQ(selectedOn(1), 8);
  EXPECT_EQ(rowText(screen(), 5, 11, 28), "Second Topics Over");
  EXPECT_EQ(rowText(screen(), 1), std::string(80, '.'));
}

TEST_F(ViewerTest, ShellLinkPromptsOnTheFirstLine) {
  start("{Right*8}{Enter}");
  ASSERT_FALSE(show(1));
  EXPECT_EQ(rowText(screen(), 5, 11, 69),
            " DOS command, or <Enter> for shell" + std::string(25, ' '));
  EXPECT_EQ(rowText(screen(), 6, 11, 12), " >");
  EXPECT_EQ(attrAt(screen(), 11, 5), kSelected);
  // Esc at the prompt: the page is drawn again.
  start("{Right*8}{Enter}{Esc}{Esc}");
  ASSERT_TRUE(show(1));
  EXPECT_EQ(rowText(screen(), 5, 11, 28), "Second Topics Over");
}

TEST_F(ViewerTest, FindWithEscEndsTheViewer) {
  start("{F3}");
  ASSERT_FALSE(show(1));
  EXPECT_EQ(rowText(screen(), 5, 12, 18), " Find: ");
  EXPECT_EQ(attrAt(screen(), 12, 5), kSelected);
  start("{F3}{Esc}");
  ASSERT_TRUE(show(1));
  EXPECT_EQ(viewer.helpResult, kEndedByEsc);
}

TEST_F(ViewerTest, SearchFindsALaterPageAndNotAnEarlierOne) {
  start("{F3}zebra{Enter}{Esc}");
  ASSERT_TRUE(show(1));
  EXPECT_EQ(viewer.findText, "zebra");
  EXPECT_EQ(viewer.currentCategory, 2);
  EXPECT_EQ(pageShown(), 5);
  EXPECT_EQ(viewer.history[1].page, 1);  // the page shown before the search

  // "Apples" is on page 4 only: from page 5 it is not found.
  start("{Ctrl-F2}");
  viewer.currentCategory = 2;
  viewer.file.rememberedPage[1] = 5;
  viewer.findText = "APPLES";
  device_->addKeys({{0, 62}});  // F4
  ASSERT_FALSE(show(0));
  EXPECT_EQ(rowText(screen(), 11, 31, 49), " Not found. <ESC>  ");
  device_->addKeys({{'x', 0}, {27, 1}, {27, 1}});  // only Esc ends the message
  ASSERT_TRUE(show(0));
  EXPECT_EQ(pageShown(), 5);
}

TEST_F(ViewerTest, PrintingFillsEachPrinterPage) {
  std::string printed;
  platform::capturePrinterOutput(&printed);
  start("{F2}c{Wait}{Esc}");
  viewer.printLinkOn = kEmphasisOn;
  viewer.printLinkOff = kEmphasisOff;
  ASSERT_TRUE(show(3));
  EXPECT_EQ(printed, printedCategory("\x1b\x45", "\x1b\x46"));
  EXPECT_EQ(viewer.printedLines, 23);
}

TEST_F(ViewerTest, LinesPerPageFromTheMenuAndPagesLongerThanThePrinterPage) {
  std::string printed;
  platform::capturePrinterOutput(&printed);
  start("{F2}l20{Enter}c{Wait}{Esc}");
  ASSERT_TRUE(show(3));
  EXPECT_EQ(viewer.linesPerPage, 20);
  // Each help page of 23 lines runs 3 lines onto the next printer page, which 17 empty lines
  // complete: 40 lines a help page, after the first empty line.
  int lines = 0;
  for (std::size_t at = 0; (at = printed.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, 1 + 3 * 40);
  EXPECT_EQ(viewer.printedLines, 0);
  // The menu line shows the length in force.
  start("{F2}");
  viewer.linesPerPage = 20;
  ASSERT_FALSE(show(3));
  EXPECT_EQ(rowText(screen(), 2, 1, 35), "\xBA Print:  All, Categ, Page, L20 :  ");
}

TEST_F(ViewerTest, AKeyInterruptsPrintingAndEscAbortsIt) {
  std::string printed;
  platform::capturePrinterOutput(&printed);
  start("{F2}cx");
  ASSERT_FALSE(show(3));
  EXPECT_EQ(rowText(screen(), 2, 1, 29), "\xBA Interrupt. <Esc> to Abort  ");
  start("{F2}cx{Esc}{Wait}{Esc}");
  printed.clear();
  ASSERT_TRUE(show(3));
  EXPECT_TRUE(viewer.printAborted);
  EXPECT_EQ(printed, "\r\nPrint one with a link.\r\n");
  // Any other key goes on to the end.
  start("{F2}cx {Wait}{Esc}");
  printed.clear();
  ASSERT_TRUE(show(3));
  EXPECT_FALSE(viewer.printAborted);
  EXPECT_EQ(printed, printedCategory("", ""));
}

TEST_F(ViewerTest, PagesPrintedDuringAReportJoinItsStreamAndLeaveItOpen) {
  // Context help from a report's interrupt question while the report goes to the printer.
  std::string printed;
  platform::capturePrinterOutput(&printed);
  ASSERT_EQ(platform::openPrinter(), 0);
  ASSERT_TRUE(platform::printerWrite("Report.\r\n"));
  start("{F2}c{Wait}{Esc}");
  ASSERT_TRUE(show(3));
  EXPECT_TRUE(platform::printerIsOpen());
  EXPECT_EQ(printed, "Report.\r\n" + printedCategory("", ""));
  platform::closePrinter();
}

TEST_F(ViewerTest, PrinterNotReady) {
  env_.set("VEXA_PRINTER", "/no/such/directory/printer");
  start("{Right*9}{Enter}");
  ASSERT_FALSE(show(1));
  EXPECT_EQ(rowText(screen(), 5, 11, 36), " Printer not ready. <ESC> ");
}

TEST_F(ViewerTest, APrinterCommandThatHangsIsGivenUpAndOneThatFailsSaysWhy) {
  // It never ends: a key while printing waits for it asks the interrupt question, and Esc
  // there gives the printer up without the not-ready message.
  env_.set("VEXA_PRINTER", "|exec sleep 1000");
  start("{F2}c{Wait}x{Esc}{Wait}{Esc}");
  ASSERT_TRUE(show(3));
  EXPECT_TRUE(viewer.printAborted);
  EXPECT_TRUE(platform::printerAbandoned());
  env_.set("VEXA_PRINTER", "|cat >/dev/null; echo 'lp: printer off line' >&2; exit 1");
  start("{F2}c");
  ASSERT_FALSE(show(3));  // the keys ran out at the message
  EXPECT_EQ(rowText(screen(), 2, 1, 42), "\xBA Printer not ready. lp: printer off line ");
}

TEST_F(ViewerTest, OpeningDialogueAsksForAnotherFile) {
  testing::TempTree tree;
  tree.file("guide.hlp", testing::fileText(kViewerFile));
  platform::HeadlessDevice& device = start("", "missing.hlp");
  EXPECT_FALSE(viewer.helpOpen);  // the keys ran out in the dialogue
  EXPECT_EQ(rowText(screen(), 11, 13, 55), kNotFoundPrompt);
  EXPECT_EQ(rowText(screen(), 10, 12, 12), "\xC9");
  EXPECT_EQ(rowText(screen(), 12, 14, 24), "missing.hlp");

  // A name that is not there beeps; a name without an extension gets ".hlp".
  platform::HeadlessDevice& typed = start("nothere{Enter}guide{Enter}", "missing.hlp");
  EXPECT_TRUE(viewer.helpOpen);
  EXPECT_EQ(typed.beeps().size(), 1u);
  EXPECT_EQ(viewer.file.name, "guide.hlp");
  EXPECT_EQ(rowText(screen(), 11), std::string(80, '.'));  // the caller's screen is back
  (void)device;

  start("{Esc}", "missing.hlp");
  EXPECT_FALSE(viewer.helpOpen);
}

TEST_F(ViewerTest, TheBareNameInTheCurrentDirectoryStandsIn) {
  testing::TempTree tree;
  tree.file("guide.hlp", testing::fileText(kViewerFile));
  start("", "\\no\\such\\place\\guide.hlp");
  EXPECT_TRUE(viewer.helpOpen);
  EXPECT_EQ(viewer.file.name, "guide.hlp");
  tree.file("sub/other.hlp", testing::fileText(kViewerFile));
  start("", "sub\\other.hlp");
  EXPECT_TRUE(viewer.helpOpen);
}

TEST_F(ViewerTest, AFileThatIsNotAHelpFileIsNamed) {
  testing::TempTree tree;
  tree.file("notes.hlp", "plain text, not a help file\n");
  start("", "notes.hlp");
  EXPECT_FALSE(viewer.helpOpen);
  EXPECT_NE(testing::screenDump(screen()).find(" notes.hlp - Not a valid Tavlor file   <Esc>"),
            std::string::npos);
}

TEST_F(ViewerTest, AReadErrorStopsTheViewer) {
  // Page 2 of the copy is cut to fewer bytes than its trailer.
  testing::TempTree tree;
  std::string bytes = testing::fileText(kViewerFile);
  const auto le32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
      v = v << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
  };
  const std::uint32_t table = le32(14);
  const std::uint32_t cut = le32(table + 4) + 5;
  for (int i = 0; i < 4; ++i)
    bytes[table + 8 + static_cast<std::size_t>(i)] = static_cast<char>(cut >> (8 * i));
  tree.file("broken.hlp", bytes);
  start("{PgDn}", tree.path() + "/broken.hlp");
  ASSERT_TRUE(viewer.helpOpen);
  ASSERT_FALSE(show(1));
  EXPECT_NE(testing::screenDump(screen()).find(" Error reading help file   <Esc>"),
            std::string::npos);
  start("{PgDn}{Esc}", tree.path() + "/broken.hlp");
  viewer.helpResult = {platform::Key{'?'}};
  try {
    EXPECT_FALSE(showHelp(1));
  } catch (const platform::ScriptEnded&) {
    FAIL() << "the viewer went on after the read error";
  }
  EXPECT_EQ(viewer.helpResult, HelpResult{platform::Key{'?'}});
}

TEST_F(ViewerTest, KeysAppliedFirstAndASlideStepDrawsOnce) {
  platform::HeadlessDevice& device = start("");
  viewer.currentCategory = 4;
  // Category 255 without keys: the page once (page 9: 500 ms of pauses), and back at once.
  ASSERT_TRUE(show(kSlideCategory));
  EXPECT_EQ(pageShown(), 9);
  EXPECT_EQ(device.nowMs(), 500);
  // With keys: they are applied to the page on the screen, and only the page they lead to is
  // drawn (page 10: 34 ms).
  ASSERT_TRUE(show(kSlideCategory, "{PgDn}"));
  EXPECT_EQ(pageShown(), 10);
  EXPECT_EQ(device.nowMs(), 534);
  // Keys that lead nowhere draw nothing.
  ASSERT_TRUE(show(kSlideCategory, "{PgDn}"));
  EXPECT_EQ(device.nowMs(), 534);
  // Keys for an interactive call go before the keyboard.
  viewer.currentCategory = 1;
  device.addKeys({{27, 1}});
  ASSERT_TRUE(show(1, "{PgDn}{PgUp}{Enter}"));  // Enter on "Second"
  EXPECT_EQ(pageShown(), 2);
  EXPECT_EQ(viewer.helpResult, kEndedByEsc);
}

TEST_F(ViewerTest, InitHelpNeedsItsMemory) {
  testing::attachScript("");
  platform::setFreeMemoryLimit(kHelpMemory - 1);
  try {
    initHelp();
    FAIL() << "the program went on";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
    EXPECT_EQ(exit.message, "Not enough memory to run program.");
  }
  platform::setFreeMemoryLimit(kHelpMemory);
  initHelp();
  EXPECT_FALSE(viewer.helpOpen);
  EXPECT_EQ(viewer.linesPerPage, 66);
  // Too little memory for the copy of the caller's screen: nothing is saved.
  platform::setFreeMemoryLimit(kAppScreenMemory);
  saveAppScreen();
  EXPECT_TRUE(viewer.appScreen.empty());
}

}  // namespace
}  // namespace vexa::help
