// The drawing of one graph: the settings filled in for it, its colours, the curve, and the
// graph drawn into a plot of the test's own.
#include "plot/graph_drawing.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fit/compiler.h"
#include "fit/evaluator.h"
#include "platform/graphics.h"
#include "plot/axes.h"
#include "plot/key_poll.h"
#include "plot/printer_description.h"
#include "tests/plot/vga_only.h"

namespace vexa::plot {
namespace {

namespace gr = platform::graphics;
using fit::DataPair;
using fit::FitType;
using platform::Key;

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

}  // namespace
}  // namespace vexa::plot
