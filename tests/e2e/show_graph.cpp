// Shows the sample graph on the real terminal as the graph screen will: the graphics kernel
// draws it on the VGA display and hands it to the terminal device, which presents it in the
// terminal's form. A key takes the graph off and shows a line of text; a second key ends.
// For the end-to-end scenarios, which look at the graph in tmux.
#include <cstdio>
#include <string>

#include "platform/display_drivers.h"
#include "platform/graphics.h"
#include "platform/terminal_device.h"
#include "plot/plot_engine.h"
#include "tests/support/sample_graph.h"

namespace {

using namespace vexa;
namespace gr = platform::graphics;

platform::ScreenBuffer textScreen(const std::string& text) {
  platform::ScreenBuffer screen;
  for (std::size_t i = 0; i < text.size() && i < platform::kScreenColumns; ++i)
    screen.cells[0][i] = {static_cast<std::uint8_t>(text[i]), 0x07};
  screen.cursorRow = 0;
  screen.cursorCol = static_cast<int>(text.size());
  return screen;
}

}  // namespace

int main() {
  std::string error;
  auto device = platform::openTerminal(error);
  if (!device) {
    std::fprintf(stderr, "show_graph: %s\n", error.c_str());
    return 1;
  }
  gr::registerDriver(gr::egaVgaDriver);
  gr::setDisplayOutput(
      {[&device](const platform::Framebuffer& picture) { device->presentGraphics(picture); },
       [&device] { device->endGraphics(); }});
  const plot::PrinterDescription page;
  plot::GraphSettings settings = testing::sampleGraphSettings(page);
  plot::PlotState plot;
  if (!testing::beginSamplePlot(plot, settings, page, plot::kScreenDevice)) {
    device.reset();
    std::fprintf(stderr, "show_graph: %s\n", plot.plotErrorText.c_str());
    return 1;
  }
  testing::drawSampleGraph(plot, settings);
  gr::showGraph();
  device->readKey();
  plot::endPlot(plot);
  device->present(textScreen("Graph closed. Any key..."));
  device->readKey();
  return 0;
}
