// --graph against the graph menu: the PNG holds the framebuffer that ^G then ^G shows, for
// every example and display; --print holds the printer stream of ^G then ^P.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_run.h"
#include "files/data_file.h"
#include "fit/problem.h"
#include "platform/printer.h"
#include "plot/graph_settings.h"
#include "plot/printer_description.h"
#include "tests/batch/batch_harness.h"
#include "tests/support/environment.h"
#include "tests/support/temp_tree.h"
#include "tests/support/vexa_run.h"

#ifdef VEXA_HAVE_PNG
#include <png.h>
#endif

namespace vexa::testing {
namespace {

namespace fs = std::filesystem;

// Compares graphs made from the command line with those of the interactive program. A comparison
// first drives the program with keys (^R and a name to read a file, ^G for the graph menu, then ^G
// to show or ^P to print), then runs the batch mode on the same file and expects equal pixels or
// equal bytes. The remaining tests check exit codes and error texts, and how output to a FIFO or a
// device node is handled.
const fs::path kExamples = VEXA_EXAMPLES_DIR;

#ifdef VEXA_HAVE_PNG
// Expects the PNG file at path to show picture pixel by pixel in its palette's colours.
void expectPngShows(const std::string& path, const platform::Framebuffer& picture) {
  // libpng's simplified reader wants the structure zeroed, with version set, before the first
  // call.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path;
  // Set between the two read calls: it selects three bytes a pixel, and PNG_IMAGE_SIZE below sizes
  // the buffer from it.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  ASSERT_EQ(static_cast<int>(image.width), picture.width);
  ASSERT_EQ(static_cast<int>(image.height), picture.height);
  std::size_t differing = 0;
  // Pixel i has its bytes at 3i to 3i + 2, so pixel 2 is bytes 6 to 8. Counting the differences
  // gives one failure instead of one for each pixel.
  for (std::size_t i = 0; i < picture.pixels.size(); ++i)
    if (platform::Rgb{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]} !=
        picture.palette[picture.pixels[i]])
      ++differing;
  EXPECT_EQ(differing, 0u);
  // Not an empty picture: the graph's lines are in it.
  EXPECT_GT(std::count(picture.pixels.begin(), picture.pixels.end(), picture.pixels[0]), 0);
  EXPECT_NE(std::count(picture.pixels.begin(), picture.pixels.end(), picture.pixels[0]),
            static_cast<std::ptrdiff_t>(picture.pixels.size()));
}

TEST(BatchGraph, EveryExampleIsThePictureOfTheGraphMenu) {
  inEachExample([](const std::string& name) {
    const VexaRun shown = runVexa("{^R}" + name + "{Enter}{^G}{^G}");
    ASSERT_GT(shown.picture.width, 0);
    const Batch b = runBatch({"--graph", name, "graph.png"});
    ASSERT_EQ(b.code, 0) << b.err;
    expectPngShows("graph.png", shown.picture);
  });
}

TEST(BatchGraph, DisplayIsTheOneVexaDisplayNames) {
  const TempTree tree;
  tree.file("decay.fit", fileText(kExamples / "decay.fit"));
  struct Case {
    const char* option;
    const char* variable;
    int width, height;
  };
  // The four sizes all differ, so a picture for the wrong one of these displays fails on width or
  // height.
  for (const Case& c : {Case{"herc", "HERC", 720, 348}, Case{"cga", "CGA", 640, 200},
                        Case{"pc3270", "PC3270", 720, 350}, Case{"ega", "EGA", 640, 350}}) {
    SCOPED_TRACE(c.option);
    Environment env;
    env.set("VEXA_DISPLAY", c.variable);
    const VexaRun shown = runVexa("{^R}decay.fit{Enter}{^G}{^G}");
    ASSERT_EQ(shown.picture.width, c.width);
    ASSERT_EQ(shown.picture.height, c.height);
    // The option wins over the variable; without it the variable counts.
    env.set("VEXA_DISPLAY", "VGA");
    ASSERT_EQ(runBatch({"--graph", "decay.fit", "--display", c.option, "a.png"}).code, 0);
    expectPngShows(tree.path() + "/a.png", shown.picture);
    env.set("VEXA_DISPLAY", c.variable);
    ASSERT_EQ(runBatch({"--graph", "decay.fit", "b.png"}).code, 0);
    expectPngShows(tree.path() + "/b.png", shown.picture);
  }
}
#endif

TEST(BatchGraph, PrintIsThePrinterStreamOfCtrlP) {
  const TempTree tree;
  tree.file("peak.fit", fileText(kExamples / "peak.fit"));
  std::string printed;
  platform::capturePrinterOutput(&printed);
  runVexa("{^R}peak.fit{Enter}{^G}{^P}");
  platform::capturePrinterOutput(nullptr);
  ASSERT_GT(printed.size(), 10000u);
  const Batch b = runBatch({"--graph", "peak.fit", "--print", "peak.prn"});
  ASSERT_EQ(b.code, 0) << b.err;
  EXPECT_EQ(tree.read("peak.prn"), printed);
}

TEST(BatchGraph, ASettingThePlotEngineRefusesAndAnUnwritableFileAreReported) {
  const TempTree tree;
  fit::Problem p;
  fit::resetProblem(p);
  p.functionLines[0] = "x";
  plot::GraphSettings g;
  // Starts from the defaults, then asks for a logarithmic x axis from -1 to 10, a range the plot
  // engine refuses because it reaches below zero.
  plot::setGraphDefaults(g, plot::PrinterDescription{});
  g.x.scale = plot::kLogarithmic;
  g.x.minimum = -1;
  g.x.maximum = 10;
  tree.file("log.fit", files::dataFileText(p, g));
  Batch b = runBatch({"--graph", "log.fit", "--print", "log.prn"});
  EXPECT_EQ(b.code, batch::exit_code::kGraphFailed);
  EXPECT_EQ(b.err, "vexa: log.fit: the graph cannot be drawn: Log scale range (<=0)\n");
  // The refusal comes before any output: the printer file was not made.
  EXPECT_EQ(tree.read("log.prn"), "<missing>");

  tree.file("decay.fit", fileText(kExamples / "decay.fit"));
  b = runBatch({"--graph", "decay.fit", "--print", "no/such/dir/x.prn"});
  EXPECT_EQ(b.code, batch::exit_code::kOutputFailed);
  EXPECT_EQ(b.err, "vexa: no/such/dir/x.prn: cannot be written: no such file or directory\n");
#ifdef VEXA_HAVE_PNG
  b = runBatch({"--graph", "decay.fit", "no/such/dir/x.png"});
  EXPECT_EQ(b.code, batch::exit_code::kOutputFailed);
  // rfind with position 0 tests the beginning only, which leaves the reason after the last colon
  // open.
  EXPECT_EQ(b.err.rfind("vexa: no/such/dir/x.png: cannot be written: ", 0), 0u) << b.err;
#endif
}

TEST(BatchGraph, APrinterFileThatIsAFifoIsWrittenInPlaceOrGivenUp) {
  const TempTree tree;
  tree.file("decay.fit", fileText(kExamples / "decay.fit"));
  ASSERT_EQ(::mkfifo("lp", 0600), 0);
  // Nobody reads the FIFO, so the run gives up after its wait of 600 ms, which the message shows
  // as 1 s.
  const Batch unread = runBatch({"--graph", "decay.fit", "--print", "lp"}, false, 600);
  EXPECT_EQ(unread.code, batch::exit_code::kOutputFailed);
  EXPECT_EQ(unread.err, "vexa: lp: cannot be written: it took no bytes for 1 s; gave up\n");
  std::string got;
  // Opening a FIFO for reading blocks until a writer opens it, so the reader needs its own thread;
  // got may be looked at only after join.
  std::thread reader([&got, &tree] { got = fileText(tree.path() + "/lp"); });
  const Batch read = runBatch({"--graph", "decay.fit", "--print", "lp"});
  reader.join();
  EXPECT_EQ(read.code, 0) << read.err;
  EXPECT_GT(got.size(), 10000u);
  // Still a FIFO: the bytes went through it and no new file took its name.
  EXPECT_TRUE(fs::is_fifo("lp"));
}

TEST(BatchGraph, AFileOnlyASaveWouldReplaceIsNeverADevice) {
  const TempTree tree;
  tree.file("decay.fit", fileText(kExamples / "decay.fit"));
  // Making a device node normally takes root, so the test is skipped for other users; on Linux
  // device 1, 3 is the null device.
  if (::geteuid() != 0 || ::mknod("null", S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "device nodes cannot be made here";
  EXPECT_EQ(runBatch({"--graph", "decay.fit", "--print", "null"}).code, 0);
  // The same node that --print writes to is refused by --save, and it must still be a device
  // afterwards.
  const Batch saved = runBatch({"--solve", "decay.fit", "--save", "null"});
  EXPECT_EQ(saved.code, batch::exit_code::kOutputFailed);
  EXPECT_NE(saved.err.find("vexa: null: not replaced: it is a device, not a file\n"),
            std::string::npos)
      << saved.err;
  EXPECT_TRUE(fs::is_character_file("null"));
}

}  // namespace
}  // namespace vexa::testing
