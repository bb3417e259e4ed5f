// What start-up sets up for graphs: the printer description read before the graph defaults,
// the graphics kernel showing its pictures on the console's device, the graph code's key poll.
#include <gtest/gtest.h>

#include "platform/graphics.h"
#include "platform/headless_device.h"
#include "plot/graph_settings.h"
#include "plot/key_poll.h"
#include "plot/printer_description.h"
#include "screen/console.h"
#include "tests/support/temp_tree.h"
#include "tests/support/vexa_run.h"

namespace vexa::testing {
namespace {

namespace gr = platform::graphics;

// Runs the test body in a fresh directory and goes back afterwards.
class GraphicsStartInDirectory : public ::testing::Test {
 protected:
  const TempTree tree_;
};

TEST_F(GraphicsStartInDirectory, PrinterDescriptionSetsThePageOfTheGraphDefaults) {
  runVexa("");
  EXPECT_EQ(plot::printerDescription.pageWidth, 7.5);  // no file: built-in values
  EXPECT_EQ(plot::graphSettings.x.length, 6.5);

  tree_.file("printer.grf", "9.0\r\n7\r\n180\r\n90\r\n72\r\n");
  runVexa("");
  EXPECT_EQ(plot::printerDescription.pageWidth, 9.0);
  EXPECT_EQ(plot::printerDescription.xDpiHigh, 180);
  EXPECT_EQ(plot::graphSettings.x.length, 8.0);
  EXPECT_EQ(plot::graphSettings.y.length, 6.0);
  EXPECT_EQ(plot::printerDescription.sequences, plot::PrinterDescription{}.sequences);
}

TEST(GraphicsStart, PicturesAndKeysGoThroughTheConsolesDevice) {
  runVexa("");
  auto& device = static_cast<platform::HeadlessDevice&>(screen::device());
  ASSERT_EQ(gr::openGraph(), gr::grOk);
  EXPECT_TRUE(device.showingGraphics());
  gr::putPixel(5, 6, 3);
  gr::showGraph();
  EXPECT_EQ(device.picture().at(5, 6), 3);
  EXPECT_EQ(device.graphicsPresents(), 2);

  EXPECT_EQ(plot::pollKey(), std::nullopt);
  device.addKeys({{0, 59}, {27, 0}});
  EXPECT_EQ(plot::pollKey(), platform::key::F1);
  EXPECT_EQ(plot::pollKey(), platform::key::Esc);
  gr::closeGraph();
  EXPECT_FALSE(device.showingGraphics());
}

}  // namespace
}  // namespace vexa::testing
