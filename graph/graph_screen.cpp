// The graph screen: the menu, and one graph shown or printed.
#include "graph/graph_screen.h"

#include <string>

#include "fit/problem.h"
#include "graph/graph_setup.h"
#include "help/context_help.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "platform/output_wait.h"
#include "platform/printer.h"
#include "plot/graph_drawing.h"
#include "plot/graph_settings.h"
#include "plot/printer_graphics.h"
#include "screen/colours.h"
#include "screen/console.h"
#include "screen/key_table.h"

namespace vexa::graph {

namespace {

namespace gr = platform::graphics;
using platform::ctrl;
using plot::kPrinterDevice;
using plot::kScreenDevice;

constexpr int kMessageColumn = 2;  // row 5, between the menu and the Graph Setup box
constexpr int kMessageRow = 5;
constexpr std::uint8_t kDoubleLine = 205;

// Shows the finished graph until a key that is not c, C, b or B; those recolour it at once on a
// display with more than two colours.
void showUntilKey(plot::GraphSettings& s, platform::Key& key) {
  const int maxColour = gr::getMaxColour();
  gr::showGraph();
  for (;;) {
    key = screen::readKey();
    if (!plot::recolourKey(s, key, maxColour)) return;
    if (maxColour > 1) {
      gr::setPalette(gr::getColour(), s.colour);
      gr::setBkColour(s.background);
    }
  }
}

void showPlotError(const plot::PlotState& state) {
  screen::setColour(14);
  screen::gotoXY(kMessageColumn, kMessageRow);
  screen::writeText(" Error = " + state.plotErrorText);
  screen::writeText("    Any key... ");
  screen::readKey();
}

// A printer error on the message row: the command's last line of error output beside it.
void showPrinterError() {
  screen::setColour(14);
  screen::gotoXY(kMessageColumn, kMessageRow);
  screen::writeText(platform::withPrinterError("*** Printer access error ***", 79 - 15));
  screen::writeText("    Any key... ");
  screen::readKey();
}

// While the printer keeps a printed graph waiting, Esc gives it up as it cancels the printing;
// other keys are dropped.
bool escapeWhileWaiting(int) {
  return screen::keyWithin(platform::kWaitStepMs) && screen::readKey() == platform::key::Esc;
}

// The menu above the Graph Setup box.
void drawMenu(fit::FitType type) {
  const std::string name = fit::fitTypeText(type);
  screen::setWindow(1, 1, 80, 25);
  screen::setColour(10);
  screen::clearWindow();
  screen::writeAt("Plot graph for type of fit = " + name, 6, 1);
  screen::writeAt(std::string(name.size() + 30, static_cast<char>(kDoubleLine)), 5, 2);
  screen::setColour(7);
  screen::writeAt("^G = Draw graph on screen", 9, 3);
  screen::writeAt("^P = Print graph", 9, 4);
  screen::writeAt("^Q = Quit (return to main screen)", 40, 3);
  screen::writeAt("cCbB = Change graph color/background", 38, 4);
}

}  // namespace

void drawGraph(plot::PlotDevice device, const fit::Program& program, platform::Key& key) {
  plot::PlotState& state = plot::plotState;
  const plot::PlotGuard guard(state);
  const bool printing = device == kPrinterDevice;
  if (!plot::beginAndDrawGraph(device, program, key)) {
    // A wait for the printer given up with Esc is no error to show.
    if (state.plotErrorCode != 0 && !(printing && platform::printerAbandoned())) {
      showPlotError(state);
      key = {};
    }
    return;
  }
  if (!printing) {
    showUntilKey(plot::graphSettings, key);
    return;
  }
  // Closed here, not by the guard, for the printer command's status.
  const bool sent = plot::printRaster(state.raster, plot::printerDescription, plot::kPrintMargin) !=
                    plot::PrintResult::OutputError;
  const bool closed = !state.printerOpened || platform::closePrinter() == 0;
  state.printerOpened = false;
  if (!(sent && closed) && !platform::printerAbandoned()) showPrinterError();
}

namespace {

platform::Key showGraph(const fit::Program& program) {
  platform::Key key;
  drawGraph(kScreenDevice, program, key);
  return key;
}

platform::Key printGraph(const fit::Program& program) {
  screen::setColour(14);
  screen::gotoXY(kMessageColumn, kMessageRow);
  screen::writeText("Printing.  <Esc> to cancel.");
  const platform::OutputWaitScope asking(escapeWhileWaiting);
  platform::Key key;
  drawGraph(kPrinterDevice, program, key);
  return key;
}

// The commands of the menu, which leave the Graph Setup box. Each returns the last key it read,
// so that the ^Q which closes a graph on the display leaves the menu as ^Q there does.
constexpr screen::KeyAction<platform::Key (*)(const fit::Program&)> kMenuKeys[] = {
    {ctrl('G'), showGraph},
    {ctrl('P'), printGraph},
    {platform::key::F1,
     [](const fit::Program&) {
       help::contextHelp(help::kContextGraphMenu);
       return platform::Key{};
     }},
    {ctrl('Q'), nullptr},
};
constexpr auto kMenuLeaveKeys = screen::keysOf(kMenuKeys);

}  // namespace

void graphScreen(const fit::Program& program) {
  fit::Problem& p = fit::problem;
  plot::prepareGraph(plot::graphSettings, p);
  const GraphSetupOptions options{kMenuLeaveKeys, 3, p.realFormat, screen::fieldAttribute, 7};
  for (;;) {
    drawMenu(p.fitType);
    // The box ends on the menu's keys only, so every key it returns has its row.
    const auto* command = screen::findKey(kMenuKeys, editGraphSettings(options, p.insertMode));
    if (command->action == nullptr || command->action(program) == ctrl('Q')) return;
  }
}

}  // namespace vexa::graph
