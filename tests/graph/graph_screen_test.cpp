// The graph screen: the settings it fills in, the drawing of a graph into a plot of the test's
// own, and the graph menu driven with keys through the real ^G command on the headless device.
#include "graph/graph_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fit/compiler.h"
#include "fit/evaluator.h"
#include "graph/axes.h"
#include "graph/key_poll.h"
#include "graph/printer_description.h"
#include "platform/graphics.h"
#include "platform/headless_device.h"
#include "screen/console.h"
#include "tests/graph/vga_only.h"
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
using fit::DataPair;
using fit::FitType;
using platform::Key;
using testing::attrAt;
using testing::rowText;
using testing::rowTrimmed;
using testing::runVexa;
using testing::screenDump;

fit::Problem problemWith(std::vector<DataPair> pairs, FitType type = FitType::NormalisedFit) {
  fit::Problem p;
  fit::resetProblem(p);
  p.fitType = type;
  for (std::size_t i = 0; i < pairs.size(); ++i) p.data[i + 1] = pairs[i];
  p.dataCount = static_cast<int>(pairs.size());
  return p;
}

GraphSettings defaultSettings() {
  GraphSettings s;
  setGraphDefaults(s, PrinterDescription{});
  resetGraphSettings(s);
  return s;
}

// ---- The settings ^G fills in ----

TEST(GraphRanges, DataFrom0_3To7_1GivesWholeUnits) {
  GraphSettings s = defaultSettings();
  setAutomaticRanges(s, problemWith({{0.3, 2}, {7.1, 5}, {4, 3}}));
  // 0.232 .. 7.168 after the widening, then whole units.
  EXPECT_EQ(s.x.minimum, 0);
  EXPECT_EQ(s.x.maximum, 8);
  EXPECT_EQ(s.x.majorDivisions, 8);
  EXPECT_EQ(s.x.decimals, 0);
  // 1.97 .. 5.03 becomes 1 .. 6 in 5 divisions.
  EXPECT_EQ(s.y.minimum, 1);
  EXPECT_EQ(s.y.maximum, 6);
  EXPECT_EQ(s.y.majorDivisions, 5);
}

TEST(GraphRanges, FewerThanTwoPairsGiveMinimumPlusOne) {
  for (const auto& pairs : {std::vector<DataPair>{}, std::vector<DataPair>{{3, 4}}}) {
    GraphSettings s = defaultSettings();
    setAutomaticRanges(s, problemWith(pairs));
    EXPECT_EQ(s.x.minimum, 0);
    EXPECT_EQ(s.x.maximum, 1);
    EXPECT_EQ(s.y.minimum, 0);
    EXPECT_EQ(s.y.maximum, 1);
    EXPECT_EQ(s.x.majorDivisions, 10);  // untouched
  }
  GraphSettings s = defaultSettings();
  s.y.minimum = 2.5;
  s.y.maximum = -4;
  setAutomaticRanges(s, problemWith({}));
  EXPECT_EQ(s.y.maximum, 3.5);
}

TEST(GraphRanges, EqualValuesAreCentredInARangeOfAFifthOfThem) {
  struct Case {
    Real value, minimum, maximum;
    int majors;
  };
  for (const Case& c : {Case{5, 4.5, 5.5, 10}, Case{0, -1, 1, 4}, Case{-200, -220, -180, 4}}) {
    GraphSettings s = defaultSettings();
    setAutomaticRanges(s, problemWith({{c.value, 1}, {c.value, 2}, {c.value, 3}}));
    EXPECT_DOUBLE_EQ(s.x.minimum, c.minimum) << c.value;
    EXPECT_DOUBLE_EQ(s.x.maximum, c.maximum) << c.value;
    EXPECT_EQ(s.x.majorDivisions, c.majors) << c.value;
  }
}

TEST(GraphRanges, AChosenRangeIsKeptAndEveryPairCounts) {
  GraphSettings s = defaultSettings();
  s.x.minimum = -3;
  s.x.maximum = 3;
  fit::Problem p = problemWith({{1, 0.5}, {2, 0.6}, {3, 9.6}});
  p.blockFirst = p.blockLast = 1;  // the fitting rows do not limit the range
  setAutomaticRanges(s, p);
  EXPECT_EQ(s.x.minimum, -3);
  EXPECT_EQ(s.x.maximum, 3);
  EXPECT_EQ(s.y.minimum, 0);
  EXPECT_EQ(s.y.maximum, 10);
}

TEST(GraphHeadings, DefaultsComeFromTheFitTypeAndTheVariable) {
  GraphSettings s = defaultSettings();
  fit::Problem p = problemWith({}, FitType::AbsoluteFit);
  p.constants[fit::independentSlot].name = "time";
  setDefaultHeadings(s, p);
  EXPECT_EQ(s.heading, "Function fit (absolute)  ");  // its blanks are centred with it
  EXPECT_EQ(s.xHeading, "time");
  EXPECT_EQ(s.yHeading, "Data,  f(time)");

  s.heading = s.xHeading = "";
  s.yHeading = "mine";
  setDefaultHeadings(s, p);
  EXPECT_EQ(s.heading, "");
  EXPECT_EQ(s.yHeading, "mine");
}

TEST(GraphColours, TheDisplayDecidesTheColours) {
  struct Case {
    int colour, background, maxColour, wantColour, wantBackground;
  };
  const Case cases[] = {
      {0, 0, 15, 15, 0}, {4, 1, 15, 4, 1}, {16, 1, 15, 15, 0}, {4, 16, 15, 15, 0},
      {6, 6, 15, 15, 0}, {0, 0, 1, 1, 0},  {7, 3, 1, 1, 3},
  };
  for (const Case& c : cases) {
    GraphSettings s = defaultSettings();
    s.colour = static_cast<std::uint8_t>(c.colour);
    s.background = static_cast<std::uint8_t>(c.background);
    chooseScreenColours(s, c.maxColour);
    EXPECT_EQ(s.colour, c.wantColour) << c.colour << " on " << c.background;
    EXPECT_EQ(s.background, c.wantBackground) << c.colour << " on " << c.background;
  }
}

TEST(GraphColours, RecolourKeysStepRoundTheColours) {
  GraphSettings s = defaultSettings();
  s.colour = 0;
  s.background = 15;
  EXPECT_TRUE(recolourKey(s, Key{'c'}, 15));
  EXPECT_EQ(s.colour, 15);
  EXPECT_TRUE(recolourKey(s, Key{'C'}, 15));
  EXPECT_EQ(s.colour, 0);
  EXPECT_TRUE(recolourKey(s, Key{'B'}, 15));
  EXPECT_EQ(s.background, 0);
  EXPECT_TRUE(recolourKey(s, Key{'b'}, 15));
  EXPECT_EQ(s.background, 15);
  EXPECT_FALSE(recolourKey(s, Key{'x'}, 15));
  EXPECT_FALSE(recolourKey(s, platform::key::F1, 15));
  EXPECT_EQ(s.colour, 0);
  EXPECT_EQ(s.background, 15);
}

TEST(GraphCurve, EvaluationGoesOnPastFailingPoints) {
  fit::Problem p = problemWith({});
  fit::FunctionText text;
  text[0] = "sqrt(x)*1.5+ln(x+3)";
  fit::Program code;
  fit::ErrorPosition where;
  ASSERT_EQ(fit::compileText(p, text, code, where), 0);
  // Failures first, last, in a row and alone, among more points than one block holds.
  std::vector<Real> args;
  for (int i = 0; i < 150; ++i) args.push_back(i % 7 == 0 || i == 149 ? -1.0 - i : 0.37 * i);
  args.insert(args.begin() + 60, {-2, -3, -4});
  std::vector<Real> ys(args.size(), -99);
  const auto failed = std::make_unique<bool[]>(args.size());
  evaluateCurve(p, code, args, ys, {failed.get(), args.size()});
  for (std::size_t i = 0; i < args.size(); ++i) {
    fit::EvalError error;
    const Real y = fit::evaluateFunction(p, code, args[i], error);
    EXPECT_EQ(failed[i], !error.empty()) << i;
    EXPECT_EQ(ys[i], y) << i;  // bit for bit, 0 where it failed
  }
}

// ---- Drawing into a plot of the test's own ----

class GraphContents : public ::testing::Test {
 protected:
  void SetUp() override {
    useVgaOnly();
    setKeyPoll([] { return std::nullopt; });
    settings = defaultSettings();
    problem = problemWith({});
  }
  void TearDown() override {
    if (plot.initialised) endPlot(plot);
    setKeyPoll({});
  }

  // Compiles function, opens the screen plot with the graph screen's margins and draws.
  bool draw(const std::string& function) {
    fit::FunctionText text;
    text[0] = function;
    fit::ErrorPosition where;
    EXPECT_EQ(fit::compileText(problem, text, code, where), 0) << function;
    plot.x.margin = std::max((page.pageWidth - settings.x.length) / 2, kMinimumMargin);
    plot.y.margin = std::max((page.pageHeight - settings.y.length) / 2, kMinimumMargin);
    beginPlot(plot, settings, page, kScreenDevice);
    EXPECT_EQ(plot.plotErrorCode, 0) << plot.plotErrorText;
    return drawGraphContents(plot, settings, problem, code, key);
  }

  // Inked pixels in the rectangle of axis values x0..x1 by y0..y1 (working coordinates on a
  // logarithmic axis).
  int inkIn(Real x0, Real x1, Real y0, Real y1) const {
    const platform::Framebuffer& fb = gr::framebuffer();
    const int vx = std::max(0, (fb.width - 1 - plot.width) / 2);
    const int vy = std::max(0, (fb.height - 1 - plot.height) / 2);
    int ink = 0;
    for (int px = pixelX(plot, x0); px <= pixelX(plot, x1); ++px)
      for (int py = pixelY(plot, y0); py <= pixelY(plot, y1); ++py)
        ink += fb.at(vx + px, vy + plot.height - py) != 0;
    return ink;
  }

  // Ink round an axis point, within about half a symbol.
  int inkAround(Real x, Real y) const {
    const Real dx = 0.06 * plot.x.unitsPerInch, dy = 0.06 * plot.y.unitsPerInch;
    return inkIn(x - dx, x + dx, y - dy, y + dy);
  }

  PrinterDescription page;
  GraphSettings settings;
  fit::Problem problem;
  fit::Program code;
  PlotState plot;
  Key key;
};

TEST_F(GraphContents, SymbolsOnlyAtTheFittingRowsOfAFunctionFit) {
  settings.x.maximum = settings.y.maximum = 5;
  const std::vector<DataPair> pairs = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
  for (const FitType type : {FitType::NormalisedFit, FitType::AbsoluteFit}) {
    problem = problemWith(pairs, type);
    problem.blockFirst = 2;
    problem.blockLast = 3;
    ASSERT_TRUE(draw("4.8"));  // the curve runs along the top, away from the points
    EXPECT_EQ(inkAround(1, 1), 0);
    EXPECT_GT(inkAround(2, 2), 10);
    EXPECT_GT(inkAround(3, 3), 10);
    EXPECT_EQ(inkAround(4, 4), 0);
    EXPECT_GT(inkIn(0.2, 4.8, 4.75, 4.85), 0);
    endPlot(plot);
  }
  for (const FitType type : {FitType::FindMinimum, FitType::FindMaximum, FitType::Solve}) {
    problem = problemWith(pairs, type);
    ASSERT_TRUE(draw("4.8"));
    for (const DataPair& d : pairs) EXPECT_EQ(inkAround(d.x, d.y), 0) << static_cast<int>(type);
    endPlot(plot);
  }
}

// Where the curve must break: no ink in the gap's columns away from the frame, ink on both sides.
struct CurveBreak {
  const char* function;
  Real yMin, yMax;
  bool logY;
  Real gapFrom, gapTo;  // x
  Real drawnFrom, drawnTo;
};

TEST_F(GraphContents, TheCurveBreaksWhereItHasNoValue) {
  const CurveBreak cases[] = {
      // A pole: the points next to it lie outside three times the y range, and no line joins
      // the branches on either side.
      {"1/(x-2.02)", -10, 10, false, 1.98, 2.06, 0.2, 1.9},
      // A logarithmic y axis has no place for y <= 0, whatever the range.
      {"x-2", 0.1, 10, true, 0.1, 1.99, 2.2, 3.8},
      {"x-2", 0.001, 0.1, true, 0.1, 1.99, 2.01, 2.09},
      // Evaluation errors.
      {"sqrt(x-2)", 0, 2, false, 0.1, 1.96, 2.1, 3.8},
  };
  for (const CurveBreak& c : cases) {
    settings = defaultSettings();
    settings.x.maximum = 4;
    settings.y.minimum = c.yMin;
    settings.y.maximum = c.yMax;
    settings.y.scale = c.logY ? kLogarithmic : kLinear;
    settings.x.majorDivisions = settings.y.majorDivisions = 1;
    problem = problemWith({}, FitType::FindMinimum);
    ASSERT_TRUE(draw(c.function));
    // Away from the ticks of the frame (0.1 inch) and the axis lines.
    const Real inset = 0.12 * plot.y.unitsPerInch;
    const Real low = plot.y.workingMinimum + inset, high = plot.y.workingMaximum - inset;
    EXPECT_EQ(inkIn(c.gapFrom, c.gapTo, low, high), 0) << c.function << " " << c.yMin;
    EXPECT_GT(inkIn(c.drawnFrom, c.drawnTo, plot.y.workingMinimum, plot.y.workingMaximum), 0)
        << c.function << " " << c.yMin;
    endPlot(plot);
  }
}

TEST_F(GraphContents, EscBetweenTheStepsAbandonsTheDrawing) {
  settings.x.maximum = settings.y.maximum = 1;
  int polls = 0;
  setKeyPoll([&polls] { return ++polls == 3 ? platform::key::Esc : Key{'x'}; });
  EXPECT_FALSE(draw("x"));
  EXPECT_EQ(key, platform::key::Esc);
  EXPECT_EQ(polls, 3);  // axes, axes, then the x-axis title
  endPlot(plot);

  // Other keys are read and dropped: one check after each step, each point of the curve.
  polls = 0;
  setKeyPoll([&polls] {
    ++polls;
    return Key{'x'};
  });
  EXPECT_TRUE(draw("x"));
  EXPECT_EQ(key, Key{'x'});
  EXPECT_EQ(polls, 2 + 3 + kCurveSteps);
}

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
    return static_cast<const platform::HeadlessDevice&>(ui::device());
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
        row5 = rowTrimmed(ui::screen(), 5);
        attr = attrAt(ui::screen(), 2, 5);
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
