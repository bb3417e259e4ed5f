// Drawing a full graph (axes with a minor grid, labels, titles, 2000 symbols and a 101-point
// curve) into the VGA framebuffer and into the High printer raster, the graph screen's drawing
// of a fit of 2000 pairs, and the bytes and time of each form that brings the VGA frame to a
// terminal or a file (the PNG of its pixels, the SVG and PDF of its lines).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "fit/compiler.h"
#include "platform/display_drivers.h"
#include "platform/graphics.h"
#include "platform/graphics_encoders.h"
#include "platform/keys.h"
#include "platform/printer.h"
#include "platform/vector_writer.h"
#include "plot/graph_drawing.h"
#include "plot/key_poll.h"
#include "plot/plot_engine.h"
#include "plot/printer_graphics.h"
#include "tests/support/sample_graph.h"

namespace {

using namespace vexa;
namespace gr = platform::graphics;

constexpr int kSymbols = 2000;

void drawOnce(plot::PlotDevice device, benchmark::State& state) {
  const plot::PrinterDescription page;
  plot::PlotState plot;
  plot::GraphSettings settings = testing::sampleGraphSettings(page);
  settings.resolution = plot::kHigh;
  if (!testing::beginSamplePlot(plot, settings, page, device)) {
    state.SkipWithError(plot.plotErrorText.c_str());
    return;
  }
  testing::drawSampleGraph(plot, settings, kSymbols);
  benchmark::DoNotOptimize(device == plot::kScreenDevice ? gr::framebuffer().pixels.data()
                                                         : plot.raster.first.data());
  plot::endPlot(plot);
}

void drawGraphVga(benchmark::State& state) {
  gr::registerDriver(gr::egaVgaDriver);
  gr::setDisplayOutput({});
  for (auto _ : state) drawOnce(plot::kScreenDevice, state);
}
BENCHMARK(drawGraphVga)->Unit(benchmark::kMillisecond);

void drawGraphHighRaster(benchmark::State& state) {
  std::string printed;
  platform::capturePrinterOutput(&printed);
  for (auto _ : state) {
    drawOnce(plot::kPrinterDevice, state);
    printed.clear();
  }
  platform::capturePrinterOutput(nullptr);
}
BENCHMARK(drawGraphHighRaster)->Unit(benchmark::kMillisecond);

// What ^G then ^G do between the keys for a fit of 2000 pairs: the automatic ranges, the page
// laid out and the graph screen's whole drawing (axes, titles, 2000 symbols, the curve
// evaluated in one block) into the VGA framebuffer.
void graphScreenDrawingVga(benchmark::State& state) {
  gr::registerDriver(gr::egaVgaDriver);
  gr::setDisplayOutput({});
  plot::setKeyPoll([] { return std::nullopt; });
  fit::Problem p;
  fit::resetProblem(p);
  fit::FunctionText text;
  text[0] = "a*exp(-b*x)*cos(c*x)+d";
  fit::Program code;
  fit::ErrorPosition where;
  fit::compileText(p, text, code, where);
  for (fit::Constant& c : p.constants)
    if (!c.name.empty() && c.name != "x") c.value = 0.5;
  for (int i = 1; i <= fit::MAX_DATA_PAIRS; ++i)
    p.data[static_cast<std::size_t>(i)] = {0.01 * i, std::sin(0.013 * i)};
  p.dataCount = fit::MAX_DATA_PAIRS;
  const plot::PrinterDescription page;
  for (auto _ : state) {
    plot::GraphSettings settings;
    plot::setGraphDefaults(settings, page);
    plot::resetGraphSettings(settings);
    plot::setAutomaticRanges(settings, p);
    plot::PlotState plot;
    plot.x.margin = (page.pageWidth - settings.x.length) / 2;
    plot.y.margin = (page.pageHeight - settings.y.length) / 2;
    plot::beginPlot(plot, settings, page, plot::kScreenDevice);
    platform::Key key;
    benchmark::DoNotOptimize(plot::drawGraphContents(plot, settings, p, code, key));
    plot::endPlot(plot);
  }
  plot::setKeyPoll({});
}
BENCHMARK(graphScreenDrawingVga)->Unit(benchmark::kMillisecond);

// The VGA frame of the full graph, drawn once.
const platform::Framebuffer& vgaFrame() {
  static const platform::Framebuffer frame = [] {
    gr::registerDriver(gr::egaVgaDriver);
    gr::setDisplayOutput({});
    const plot::PrinterDescription page;
    plot::PlotState plot;
    plot::GraphSettings settings = testing::sampleGraphSettings(page);
    testing::beginSamplePlot(plot, settings, page, plot::kScreenDevice);
    testing::drawSampleGraph(plot, settings, kSymbols);
    platform::Framebuffer fb = gr::framebuffer();
    plot::endPlot(plot);
    return fb;
  }();
  return frame;
}

// A terminal of 80 x 25 cells of 10 x 20 pixels.
const platform::CellArea kTerminal{0, 0, 80, 25, 10, 20};

template <typename Encode>
void encode(benchmark::State& state, Encode encodeFrame) {
  const platform::Framebuffer& frame = vgaFrame();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string out = encodeFrame(frame);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void encodeKitty(benchmark::State& state) {
  encode(state, [](const platform::Framebuffer& f) { return platform::encodeKitty(f, kTerminal); });
}
BENCHMARK(encodeKitty)->Unit(benchmark::kMillisecond);

void encodeSixel(benchmark::State& state) {
  if (!platform::canEncode(platform::GraphicsForm::Sixel)) {
    state.SkipWithError("built without libchafa");
    return;
  }
  encode(state, [](const platform::Framebuffer& f) { return platform::encodeSixel(f, kTerminal); });
}
BENCHMARK(encodeSixel)->Unit(benchmark::kMillisecond);

void encodeArt(benchmark::State& state, platform::ArtSymbols symbols, platform::ColourMode mode) {
  encode(state, [=](const platform::Framebuffer& f) {
    return platform::encodeCharacterArt(f, kTerminal, symbols, mode);
  });
}
BENCHMARK_CAPTURE(encodeArt, Blocks16, platform::ArtSymbols::Blocks, platform::ColourMode::Ansi16)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encodeArt, SextantsTrueColour, platform::ArtSymbols::Sextants,
                  platform::ColourMode::TrueColour)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encodeArt, Braille256, platform::ArtSymbols::Braille,
                  platform::ColourMode::Ansi256)
    ->Unit(benchmark::kMillisecond);

// The Text form as the terminal device sends it, in the symbols it chooses for the terminal's
// colours and character set, over columns x rows cells of unknown size.
void encodeText(benchmark::State& state, platform::OutputStyle style) {
  const platform::CellArea area{
      0, 0, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 0, 0};
  encode(state, [&](const platform::Framebuffer& f) {
    return platform::encodeGraphics(platform::GraphicsForm::Text, f, area, style);
  });
}
BENCHMARK_CAPTURE(encodeText, BrailleUtf8Ansi16,
                  {platform::ColourMode::Ansi16, platform::Charset::Utf8})
    ->Args({80, 25})
    ->Args({200, 60})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encodeText, HalfBlocksLinuxConsole,
                  {platform::ColourMode::Linux, platform::Charset::Utf8})
    ->Args({80, 25})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encodeText, CellsAsciiAnsi16,
                  {platform::ColourMode::Ansi16, platform::Charset::Ascii})
    ->Args({80, 25})
    ->Unit(benchmark::kMillisecond);

void encodeVector(benchmark::State& state, platform::VectorFormat format) {
  if (!platform::canWriteVector()) {
    state.SkipWithError(platform::vectorWriterMissing().c_str());
    return;
  }
  encode(state, [format](const platform::Framebuffer& f) {
    return platform::encodeVector(f, format, platform::PageColours::Paper);
  });
}
BENCHMARK_CAPTURE(encodeVector, Svg, platform::VectorFormat::Svg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encodeVector, Pdf, platform::VectorFormat::Pdf)->Unit(benchmark::kMillisecond);

void writePngFile(benchmark::State& state) {
  if (!platform::canWritePng()) {
    state.SkipWithError("built without libpng");
    return;
  }
  const std::string path = "/tmp/vexa-bench-graph.png";
  for (auto _ : state) platform::writePng(vgaFrame(), path);
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    state.counters["bytes"] = static_cast<double>(std::ftell(f));
    std::fclose(f);
  }
  std::remove(path.c_str());
}
BENCHMARK(writePngFile)->Unit(benchmark::kMillisecond);

}  // namespace
