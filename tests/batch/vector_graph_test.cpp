// --graph OUT.svg and OUT.pdf: the graph of every example as a vector file, rasterised by
// librsvg's and poppler's converters at the PNG's size with its ink where the PNG has its own;
// the page's colours; the graphs of --solve and --fit; what cannot be written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "platform/graphics.h"
#include "platform/vector_writer.h"
#include "plot/plot_engine.h"
#include "tests/batch/batch_harness.h"
#include "tests/support/temp_tree.h"

#ifdef VEXA_HAVE_PNG
#include <png.h>
#endif

namespace vexa::testing {
namespace {

namespace fs = std::filesystem;
using platform::Rgb;

const fs::path kExamples = VEXA_EXAMPLES_DIR;

bool haveProgram(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

#ifdef VEXA_HAVE_PNG

struct Raster {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

std::optional<Raster> readPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return std::nullopt;
  Raster r{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
    r.pixels.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
  return r;
}

// A pixel that stands out from the page: a channel more than a quarter away from its colour
// (the faint edges of smoothed lines are not ink).
bool inked(Rgb pixel, Rgb page) {
  const auto far = [](int a, int b) { return std::abs(a - b) > 64; };
  return far(pixel.r, page.r) || far(pixel.g, page.g) || far(pixel.b, page.b);
}

struct Overlap {
  int ink = 0, near = 0;  // the inked pixels of one picture, and those near ink of the other
};

// The pixels of the vector file's raster (its page, from its corner) and of the PNG (the page
// at (left, top) in it, its dotted frame on the page's edge left out) that are inked, and how
// many of each lie within one pixel of ink of the other.
std::pair<Overlap, Overlap> overlap(const Raster& vector, const Raster& png, int left, int top) {
  const Rgb vectorPage = vector.at(0, 0), pngPage = png.at(0, 0);
  const int width = plot::plotState.width, height = plot::plotState.height;
  const auto vectorInk = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < vector.width && y < vector.height &&
           inked(vector.at(x, y), vectorPage);
  };
  const auto pngInk = [&](int x, int y) {
    return x > 0 && y > 0 && x < width && y < height && left + x < png.width &&
           top + y < png.height && inked(png.at(left + x, top + y), pngPage);
  };
  const auto nearOf = [](const auto& ink, int x, int y) {
    for (int j = -1; j <= 1; ++j)
      for (int i = -1; i <= 1; ++i)
        if (ink(x + i, y + j)) return true;
    return false;
  };
  Overlap fromVector, fromPng;
  for (int y = 0; y <= height; ++y)
    for (int x = 0; x <= width; ++x) {
      if (vectorInk(x, y)) {
        ++fromVector.ink;
        if (nearOf(pngInk, x, y)) ++fromVector.near;
      }
      if (pngInk(x, y)) {
        ++fromPng.ink;
        if (nearOf(vectorInk, x, y)) ++fromPng.near;
      }
    }
  return {fromVector, fromPng};
}

// The command that rasterises a vector file into a PNG of width x height pixels, each the
// page's width or height in pixels of the display (which need not be square).
std::string rasterCommand(platform::VectorFormat format, const std::string& in,
                          const std::string& out, int width, int height) {
  const std::string w = std::to_string(width), h = std::to_string(height);
  if (format == platform::VectorFormat::Svg)
    return "rsvg-convert -w " + w + " -h " + h + " -o '" + out + "' '" + in + "'";
  return "pdftoppm -png -singlefile -scale-to-x " + w + " -scale-to-y " + h + " '" + in + "' '" +
         out.substr(0, out.size() - 4) + "'";
}

struct Converter {
  platform::VectorFormat format;
  const char* program;
  const char* package;
  const char* extension;
};
constexpr Converter kConverters[] = {
    {platform::VectorFormat::Svg, "rsvg-convert", "librsvg2-bin", ".svg"},
    {platform::VectorFormat::Pdf, "pdftoppm", "poppler-utils", ".pdf"},
};

// Writes the graph of problem as a PNG and as a vector file of each kind (with the options
// both take, and those of the vector file alone), rasterises the vector files and expects 99 %
// of each one's ink within a pixel of the PNG's, and the other way round. The rasters' page
// colours come back in pages.
void expectSameInk(const std::string& problem, const std::vector<std::string>& options,
                   const std::vector<std::string>& vectorOptions = {},
                   std::vector<Rgb>* pages = nullptr) {
  std::vector<std::string> png = {"--graph", problem, "graph.png"};
  png.insert(png.end(), options.begin(), options.end());
  const Batch shown = runBatch(png);
  ASSERT_EQ(shown.code, 0) << shown.err;
  const std::optional<Raster> screen = readPng("graph.png");
  ASSERT_TRUE(screen);
  for (const Converter& c : kConverters) {
    SCOPED_TRACE(c.program);
    if (!haveProgram(c.program)) {
      std::printf("vector graphs not rasterised: %s (%s) is not installed\n", c.program, c.package);
      continue;
    }
    std::vector<std::string> args = {"--graph", problem, std::string("graph") + c.extension};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), vectorOptions.begin(), vectorOptions.end());
    const Batch b = runBatch(args);
    ASSERT_EQ(b.code, 0) << b.err;
    const platform::VectorPage& page = platform::graphics::framebuffer().page;
    const int width = static_cast<int>(std::lround(page.width * page.xDpi));
    const int height = static_cast<int>(std::lround(page.height * page.yDpi));
    ASSERT_EQ(std::system(rasterCommand(c.format, std::string("graph") + c.extension, "raster.png",
                                        width, height)
                              .c_str()),
              0);
    const std::optional<Raster> raster = readPng("raster.png");
    ASSERT_TRUE(raster);
    // At the PNG's size: the page's pixels, to a pixel.
    EXPECT_NEAR(raster->width, plot::plotState.width, 1);
    EXPECT_NEAR(raster->height, plot::plotState.height, 1);
    const auto [fromVector, fromPng] = overlap(*raster, *screen, page.left, page.top);
    EXPECT_GT(fromVector.ink, 2000);
    EXPECT_GE(fromVector.near * 100, fromVector.ink * 99)
        << fromVector.near << " of " << fromVector.ink;
    EXPECT_GE(fromPng.near * 100, fromPng.ink * 99) << fromPng.near << " of " << fromPng.ink;
    if (pages != nullptr) pages->push_back(raster->at(0, 0));
  }
}

class VectorGraph : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::canWriteVector()) GTEST_SKIP() << platform::vectorWriterMissing();
  }
};

TEST_F(VectorGraph, EveryExampleHasTheInkOfItsPng) {
  inEachExample([](const std::string& name) {
    std::vector<Rgb> pages;
    expectSameInk(name, {}, {}, &pages);
    for (const Rgb page : pages) EXPECT_EQ(page, (Rgb{255, 255, 255}));  // white paper
  });
}

TEST_F(VectorGraph, DisplaysWithPixelsThatAreNotSquareAndTheScreensBackground) {
  const TempTree tree;
  tree.file("peak.fit", fileText(kExamples / "peak.fit"));
  for (const char* display : {"ega", "cga"}) {
    SCOPED_TRACE(display);
    expectSameInk("peak.fit", {"--display", display});
  }
  std::vector<Rgb> pages;
  expectSameInk("peak.fit", {}, {"--background", "black"}, &pages);
  for (const Rgb page : pages) EXPECT_EQ(page, (Rgb{0, 0, 0}));
}

#endif

TEST_F(VectorGraph, TheGraphsOfSolveAndFitAndWhatCannotBeWritten) {
  const TempTree tree;
  tree.file("decay.fit", fileText(kExamples / "decay.fit"));
  Batch b = runBatch({"--solve", "decay.fit", "--graph", "solved.svg"});
  ASSERT_EQ(b.code, 0) << b.err;
  EXPECT_EQ(tree.read("solved.svg").rfind("<?xml", 0), 0u);
  tree.file("rows.txt", "1 2\n2 4.1\n3 5.9\n");
  b = runBatch({"--fit", "a*x", "rows.txt", "--graph", "fitted.PDF", "--background", "black"});
  ASSERT_EQ(b.code, 0) << b.err;
  EXPECT_EQ(tree.read("fitted.PDF").rfind("%PDF-", 0), 0u);

  b = runBatch({"--graph", "decay.fit", "no/such/dir/x.svg"});
  EXPECT_EQ(b.code, batch::exit_code::kOutputFailed);
  EXPECT_EQ(b.err, "vexa: no/such/dir/x.svg: cannot be written: no such file or directory\n");
}

TEST(VectorGraphUnavailable, IsRefusedWithoutCairo) {
  if (platform::canWriteVector()) GTEST_SKIP() << "this vexa has cairo";
  const TempTree tree;
  tree.file("decay.fit", fileText(kExamples / "decay.fit"));
  for (const char* name : {"g.svg", "g.pdf"}) {
    const Batch b = runBatch({"--graph", "decay.fit", name});
    EXPECT_EQ(b.code, batch::exit_code::kUsage);
    EXPECT_EQ(b.err.rfind("vexa: --graph: ", 0), 0u) << b.err;
    EXPECT_NE(b.err.find("cannot be written"), std::string::npos) << b.err;
    EXPECT_EQ(tree.read(name), "<missing>");
  }
}

}  // namespace
}  // namespace vexa::testing
