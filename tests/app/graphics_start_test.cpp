// What start-up sets up for graphs: the printer description read before the graph defaults,
// the graphics kernel showing its pictures on the console's device, the graph code's key poll.
#include <gtest/gtest.h>

#include "graph/graph_settings.h"
#include "graph/key_poll.h"
#include "graph/printer_description.h"
#include "platform/graphics.h"
#include "platform/headless_device.h"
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
  EXPECT_EQ(graph::printerDescription.pageWidth, 7.5);  // no file: built-in values
  EXPECT_EQ(graph::graphSettings.x.length, 6.5);

  tree_.file("printer.grf", "9.0\r\n7\r\n180\r\n90\r\n72\r\n");
  runVexa("");
  EXPECT_EQ(graph::printerDescription.pageWidth, 9.0);
  EXPECT_EQ(graph::printerDescription.xDpiHigh, 180);
  EXPECT_EQ(graph::graphSettings.x.length, 8.0);
  EXPECT_EQ(graph::graphSettings.y.length, 6.0);
  EXPECT_EQ(graph::printerDescription.sequences, graph::PrinterDescription{}.sequences);
}

TEST(GraphicsStart, PicturesAndKeysGoThroughTheConsolesDevice) {
  runVexa("");
  auto& device = static_cast<platform::HeadlessDevice&>(ui::device());
  ASSERT_EQ(gr::openGraph(), gr::grOk);
  EXPECT_TRUE(device.showingGraphics());
  gr::putPixel(5, 6, 3);
  gr::showGraph();
  EXPECT_EQ(device.picture().at(5, 6), 3);
  EXPECT_EQ(device.graphicsPresents(), 2);

  EXPECT_EQ(graph::pollKey(), std::nullopt);
  device.addKeys({{0, 59}, {27, 0}});
  EXPECT_EQ(graph::pollKey(), platform::key::F1);
  EXPECT_EQ(graph::pollKey(), platform::key::Esc);
  gr::closeGraph();
  EXPECT_FALSE(device.showingGraphics());
}

}  // namespace
}  // namespace vexa::testing
