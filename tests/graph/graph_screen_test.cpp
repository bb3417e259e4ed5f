// The graph menu driven with keys through the real ^G command on the headless device: the
// menu over the filled-in setup, the graph shown and recoloured, printed, and its errors.
#include "graph/graph_screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fit/problem.h"
#include "platform/graphics.h"
#include "platform/headless_device.h"
#include "plot/graph_settings.h"
#include "plot/key_poll.h"
#include "plot/plot_engine.h"
#include "plot/printer_description.h"
#include "screen/console.h"
#include "tests/plot/vga_only.h"
#include "tests/support/environment.h"
#include "tests/support/ink_grid.h"
#include "tests/support/key_script.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_tree.h"
#include "tests/support/vexa_run.h"
#include "tools/printer_stream.h"

namespace vexa::graph {
namespace {

namespace gr = platform::graphics;
using namespace plot;  // the graph screens draw through the plot library
using fit::DataPair;
using testing::attrAt;
using testing::rowText;
using testing::rowTrimmed;
using testing::runVexa;
using testing::screenDump;

// ---- The graph menu through ^G ----

// The problem and the display of a run of vexa, and where printed graphs go.
class GraphMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.set("VEXA_DISPLAY", nullptr);
    // A file of each test's own, in its own directory: the tests may run at the same time.
    env_.set("VEXA_PRINTER", (tree_.path() + "/graph.prn").c_str());
  }

  testing::VexaRun run(std::string_view script) { return runVexa(script, options); }
  static const platform::HeadlessDevice& device() {
    return static_cast<const platform::HeadlessDevice&>(screen::device());
  }
  std::string printed() const { return tree_.read("graph.prn"); }

  // A straight line through six data pairs from x = 0.3 to 7.1.
  testing::RunOptions options{{}, 16, [] {
                                fit::problem.functionLines[0] = "a*x+b";
                                fit::problem.constants[1] = {"a", 0.5, '*'};
                                fit::problem.constants[2] = {"b", 1, '*'};
                                const DataPair pairs[] = {{0.3, 1.2}, {1.5, 1.7}, {2.9, 2.5},
                                                          {4.2, 3.0}, {5.6, 3.9}, {7.1, 4.6}};
                                for (std::size_t i = 0; i < 6; ++i)
                                  fit::problem.data[i + 1] = pairs[i];
                                fit::problem.dataCount = 6;
                              }};
  const testing::TempTree tree_;
  testing::Environment env_;
};

int inkedPixels(const platform::Framebuffer& fb) {
  int n = 0;
  for (const std::uint8_t p : fb.pixels) n += p != 0;
  return n;
}

TEST_F(GraphMenu, OpensWithTheCommandsAboveTheFilledInSetup) {
  const testing::VexaRun r = run("{^G}");
  const std::string name = "0. Function fit (normalised)";
  EXPECT_EQ(rowTrimmed(r.screen, 1), "     Plot graph for type of fit = " + name)
      << screenDump(r.screen);
  EXPECT_EQ(rowTrimmed(r.screen, 2), "    " + std::string(name.size() + 30, '\xCD'));
  EXPECT_EQ(rowTrimmed(r.screen, 3),
            "        ^G = Draw graph on screen      ^Q = Quit (return to main screen)");
  EXPECT_EQ(rowTrimmed(r.screen, 4),
            "        ^P = Print graph             cCbB = Change graph color/background");
  EXPECT_EQ(attrAt(r.screen, 6, 1), 0x0A);
  EXPECT_EQ(attrAt(r.screen, 5, 2), 0x0A);
  EXPECT_EQ(attrAt(r.screen, 9, 3), 0x07);
  EXPECT_EQ(attrAt(r.screen, 38, 4), 0x07);
  EXPECT_EQ(rowText(r.screen, 6, 33, 45), " Graph Setup ");
  // The setup shows what ^G filled in: the headings and the automatic ranges.
  const auto value = [&r](int row, int column) {
    std::string text = rowText(r.screen, row, column, column + 24);
    return text.erase(text.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(value(9, 28), "Function fit (normalised)");
  EXPECT_EQ(value(10, 28), "x");
  EXPECT_EQ(value(11, 28), "Data,  f(x)");
  EXPECT_EQ(value(16, 33), "0                 1");  // x and y minimum
  EXPECT_EQ(value(17, 33), "8                 5");
  EXPECT_EQ(value(19, 33), "8                 4");  // major divisions
  EXPECT_EQ(graphSettings.x.decimals, 0);
}

TEST_F(GraphMenu, CompileErrorsAndAnEmptyFunctionEndTheCommand) {
  options.setup = [] { fit::problem.functionLines[0] = "a*"; };
  testing::VexaRun r = run("{^G}");
  EXPECT_EQ(rowText(r.screen, 11, 1, 15), "SYNTAX ERROR : ");
  EXPECT_EQ(graphSettings.heading, "");

  options.setup = {};
  r = run("{^G}");
  EXPECT_EQ(rowText(r.screen, 1, 1, 36), " Vexa : Function Fitting and Solving");
  EXPECT_EQ(graphSettings.heading, "");
  EXPECT_EQ(graphSettings.x.maximum, 0);
}

TEST_F(GraphMenu, DrawsTheGraphOnTheScreenUntilAKey) {
  run("{^G}{^G}");  // the keys run out while the graph is shown
  const platform::Framebuffer& shown = device().picture();
  EXPECT_EQ(shown.width, 640);
  EXPECT_GT(inkedPixels(shown), 3000);
  // The dotted outline of the page (two on, two off), which fills the height of the screen.
  EXPECT_NE(shown.at(19, 0), 0);
  EXPECT_NE(shown.at(20, 0), 0);
  EXPECT_EQ(shown.at(21, 0), 0);
  EXPECT_EQ(shown.at(22, 0), 0);
  EXPECT_NE(shown.at(23, 0), 0);
  EXPECT_NE(shown.at(619, 479), 0);
  EXPECT_FALSE(plotState.initialised);  // the plot ended with the run

  // A key back to the menu, which is drawn again whole ({Wait}: keys typed once the graph is
  // shown, not read by the checks for Esc while it is drawn). Down then moves in the setup.
  const testing::VexaRun r = run("{^G}{^G}{Wait}x{Down}");
  EXPECT_FALSE(device().showingGraphics());
  EXPECT_EQ(rowText(r.screen, 3, 9, 33), "^G = Draw graph on screen");
  EXPECT_EQ(rowText(r.screen, 6, 33, 45), " Graph Setup ");
  EXPECT_EQ(testing::cursorAt(r.screen), (testing::CursorPos{28, 9}));
}

TEST_F(GraphMenu, CtrlQLeavesTheMenuAlsoFromAGraph) {
  struct Case {
    const char* script;
    bool menuOpen;
  };
  const Case cases[] = {
      {"{^G}{^Q}", false},
      {"{^G}{^G}{Wait}{^Q}", false},
      {"{^G}{^G}{Wait}{F1}", true},  // closes the graph, not help
      {"{^G}{F1}", true},
      {"{^G}{Esc}", true},
      {"{^G}{^G}{Esc}{Wait}{^Q}", false},
  };
  for (const Case& c : cases) {
    const testing::VexaRun r = run(c.script);
    const bool menu = rowText(r.screen, 3, 9, 33) == "^G = Draw graph on screen";
    EXPECT_EQ(menu, c.menuOpen) << c.script << "\n" << screenDump(r.screen);
    if (!c.menuOpen) {  // the main screen is whole again
      EXPECT_EQ(rowText(r.screen, 1, 1, 36), " Vexa : Function Fitting and Solving") << c.script;
      EXPECT_EQ(rowTrimmed(r.screen, 14), "a*x+b") << c.script;
    }
  }
}

TEST_F(GraphMenu, EscWhileDrawingAbandonsTheGraph) {
  // The Esc waits in the keyboard when drawing starts: the first check finds it.
  const testing::VexaRun r = run("{^G}{^G}{Esc}");
  EXPECT_EQ(inkedPixels(device().picture()), 0);  // the finished graph was never shown
  EXPECT_FALSE(device().showingGraphics());
  EXPECT_EQ(rowText(r.screen, 3, 9, 33), "^G = Draw graph on screen");
}

TEST_F(GraphMenu, BeginPlotErrorsShowTheirMessage) {
  struct Case {
    std::function<void()> setup;
    const char* message;
  };
  const Case cases[] = {
      {[] {
         graphSettings.x.scale = kLogarithmic;
         graphSettings.x.maximum = 10;
       },
       "Log scale range (<=0)"},
      {[this] { env_.set("VEXA_DISPLAY", "nonsense"); }, "Graphics hardware not detected"},
  };
  const auto problemSetup = options.setup;
  for (const Case& c : cases) {
    options.setup = [&] {
      problemSetup();
      c.setup();
    };
    // The ^Q answers "Any key", which leaves the key at 0: the menu stays.
    const testing::VexaRun r = run("{^G}{^G}");
    EXPECT_EQ(rowTrimmed(r.screen, 5), std::string("  Error = ") + c.message + "    Any key...");
    EXPECT_EQ(attrAt(r.screen, 2, 5), 0x0E);
    EXPECT_FALSE(device().showingGraphics());
    const testing::VexaRun after = run("{^G}{^G}{^Q}");
    EXPECT_EQ(rowText(after.screen, 3, 9, 33), "^G = Draw graph on screen") << c.message;
    env_.set("VEXA_DISPLAY", nullptr);
  }
}

TEST_F(GraphMenu, CbKeysRecolourTheShownGraphOnAColourDisplay) {
  run("{^G}{^G}{Wait}cb");
  // c: colour 15 becomes 14, and the palette entry the graph is drawn in (15) shows colour
  // number 14; b: background 0 becomes 15, whose entry now shows that same colour.
  EXPECT_EQ(graphSettings.colour, 14);
  EXPECT_EQ(graphSettings.background, 15);
  const platform::Framebuffer& shown = device().picture();
  EXPECT_NE(shown.palette[15], (platform::Rgb{255, 255, 255}));
  EXPECT_EQ(shown.palette[0], shown.palette[15]);
}

TEST_F(GraphMenu, ATwoColourDisplayKeepsItsColoursButTheValuesChange) {
  env_.set("VEXA_DISPLAY", "CGA");
  run("{^G}{^G}");
  const platform::Framebuffer before = device().picture();
  const int presents = device().graphicsPresents();
  EXPECT_EQ(graphSettings.colour, 1);

  run("{^G}{^G}{Wait}cB");
  EXPECT_EQ(device().picture(), before);
  EXPECT_EQ(device().graphicsPresents(), presents);
  EXPECT_EQ(graphSettings.colour, 0);
  EXPECT_EQ(graphSettings.background, 1);
}

TEST_F(GraphMenu, PrintingWritesTheSameGraphToThePrinter) {
  run("{^G}{^G}");
  const platform::Framebuffer screen = device().picture();

  // What row 5 shows while the graph is drawn and printed: the first check for Esc tells.
  std::string row5;
  std::uint8_t attr = 0;
  const auto problemSetup = options.setup;
  options.setup = [&] {
    problemSetup();
    setKeyPoll([&] {
      if (row5.empty()) {
        row5 = rowTrimmed(screen::screen(), 5);
        attr = attrAt(screen::screen(), 2, 5);
      }
      return std::nullopt;
    });
  };
  run("{^G}{^P}");
  EXPECT_EQ(row5, " Printing.  <Esc> to cancel.");
  EXPECT_EQ(attr, 0x0E);
  const std::string stream = printed();
  const PrinterDescription page;
  // The printer test's line end, then every band of the High raster in two passes, each line
  // after the print margin.
  ASSERT_GT(stream.size(), 2u);
  EXPECT_EQ(stream.substr(0, 2), "\r\n");
  EXPECT_EQ(stream.substr(2, 9), std::string(5, ' ') + "\x1bL\x84\x03");
  const std::string reset =
      "\x1b"
      "A\x0c\x1b"
      "2\r\n";
  EXPECT_EQ(stream.substr(stream.size() - reset.size()), reset);

  const auto pages = tools::decodePrinterStream(stream, page, 216);
  ASSERT_EQ(pages.size(), 1u);
  const tools::PrintedPage& sheet = pages[0];
  // The screen without the dotted outline of the page, which paper does not have.
  const auto screenInk = [&screen](int x, int y) {
    return x > 19 && x < 619 && y > 0 && y < 479 && screen.at(x, y) != 0;
  };
  const testing::InkGrid onScreen = testing::inkGrid(640, 480, 80, 80, 25, screenInk);
  const testing::InkGrid onPaper = testing::inkGrid(
      sheet.width, sheet.height, 216, 216, 25, [&sheet](int x, int y) { return sheet.at(x, y); });
  EXPECT_NEAR(onScreen.columns, onPaper.columns, 1);
  EXPECT_NEAR(onScreen.rows, onPaper.rows, 1);
  const auto [screenMissing, screenTotal] = testing::unmatched(onScreen, onPaper);
  const auto [paperMissing, paperTotal] = testing::unmatched(onPaper, onScreen);
  EXPECT_GT(screenTotal, 500);
  EXPECT_LE(screenMissing, screenTotal / 100) << "of " << screenTotal;
  EXPECT_LE(paperMissing, paperTotal / 100) << "of " << paperTotal;
}

TEST_F(GraphMenu, EscWhilePrintingStopsAfterTheBand) {
  // Each check of the drawing takes one key: 2 axes, 3 titles, 6 symbols and 100 curve points.
  // The Esc after them is the first key the sending of the raster finds.
  const testing::VexaRun r = run("{^G}{^P}" + std::string(111, 'x') + "{Esc}");
  const std::string stream = printed();
  const std::string reset =
      "\x1b"
      "A\x0c\x1b"
      "2\r\n";
  const std::string pass = std::string(5, ' ') + "\x1bL\x84\x03";
  const std::size_t first = stream.find(pass);
  ASSERT_NE(first, std::string::npos);
  // One band in two passes of 901 bytes with their feeds and line ends, then the reset.
  const std::size_t band = 2 * (pass.size() + 901 + 3 + 2);
  EXPECT_EQ(stream.size(), first + band + reset.size());
  EXPECT_EQ(stream.substr(stream.size() - reset.size()), reset);
  EXPECT_EQ(rowText(r.screen, 3, 9, 33), "^G = Draw graph on screen");
}

TEST_F(GraphMenu, APrinterThatCannotBeOpenedIsNotReady) {
  env_.set("VEXA_PRINTER", "/nonexistent-dir/printer");
  const testing::VexaRun r = run("{^G}{^P}");
  EXPECT_EQ(rowTrimmed(r.screen, 5), "  Error = Printer not ready    Any key...");
}

}  // namespace
}  // namespace vexa::graph
