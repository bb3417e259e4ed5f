// The terminal's costs: bytes and time of a full repaint and of one typed character, of the
// character art of a VGA graph for two terminal sizes, and key decoding of a busy burst.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "platform/key_decoder.h"
#include "platform/renderer.h"
#include "platform/text_art.h"

namespace {

using namespace vexa::platform;

// A main-screen-like buffer: rules, menu text, a function.
ScreenBuffer sampleScreen() {
  // Rows 0 to 9 carry the menu text of 63 characters in two alternating attributes, so a repaint
  // has to switch attributes between rows as well as write text.
  ScreenBuffer s;
  for (int c = 0; c < SCREEN_COLUMNS; ++c) {
    s.cells[11][c] = {0xCD, 0x02};
    s.cells[23][c] = {0xCD, 0x02};
  }
  const std::string menu = "^D = Edit function data  ^L = List current solution  ^N = Solve";
  for (int r = 0; r < 10; ++r) {
    for (std::size_t i = 0; i < menu.size(); ++i) {
      s.cells[r][i] = {static_cast<std::uint8_t>(menu[i]),
                       static_cast<std::uint8_t>(r % 2 ? 3 : 12)};
    }
  }
  // Puts the cursor on the row between the two rules where typedCharacter() writes.
  s.cursorRow = 13;
  return s;
}

void fullRepaint(benchmark::State& state, Charset charset) {
  const ScreenBuffer screen = sampleScreen();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // A new view in each pass knows nothing of the terminal's contents, so the whole screen has to
    // be sent. Moving it out of the loop would measure an unchanged screen instead.
    TerminalView view;
    const std::string frame = renderFrame(view, screen, {ColourMode::Ansi16, charset});
    bytes = frame.size();
    benchmark::DoNotOptimize(frame.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(fullRepaint, Utf8, Charset::Utf8);
BENCHMARK_CAPTURE(fullRepaint, Ascii, Charset::Ascii);

void typedCharacter(benchmark::State& state) {
  ScreenBuffer screen = sampleScreen();
  TerminalView view;
  // Brings the view up to date before timing, so the first full repaint is not counted and later
  // frames build on what is already shown.
  renderFrame(view, screen, ColourMode::Ansi16);
  std::size_t bytes = 0;
  int col = 0;
  for (auto _ : state) {
    screen.cells[13][col] = {static_cast<std::uint8_t>('a' + col % 26), 3};
    // The cursor moves on with the character, as in real typing, so its move is part of the cost.
    screen.cursorCol = col + 1;
    const std::string frame = renderFrame(view, screen, ColourMode::Ansi16);
    bytes = frame.size();
    benchmark::DoNotOptimize(frame.data());
    col = (col + 1) % 70;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(typedCharacter);

// A VGA graph: axes with ticks, a grid, a curve and 400 symbols.
Framebuffer vgaGraph() {
  Framebuffer f;
  f.width = 640;
  f.height = 480;
  // One byte per pixel, an index into the palette; the whole picture starts as index 0.
  f.pixels.assign(640 * 480, 0);
  f.palette[7] = {170, 170, 170};
  f.palette[12] = {255, 85, 85};
  f.palette[14] = {255, 255, 85};
  f.palette[15] = {255, 255, 255};
  // Drops points outside the picture, so callers need not clip. Pixels lie row by row: (60, 420)
  // is index 420 * 640 + 60 = 268860.
  auto set = [&f](int x, int y, int c) {
    if (x >= 0 && x < 640 && y >= 0 && y < 480)
      f.pixels[static_cast<std::size_t>(y * 640 + x)] = static_cast<std::uint8_t>(c);
  };
  // Dotted grid lines at y = 40, 78 and so on to 382; the next, 420, is the axis.
  for (int x = 60; x < 620; x += 4) {
    for (int y = 40; y < 420; y += 38) set(x, y, 7);
  }
  for (int x = 60; x < 620; ++x) set(x, 420, 15);
  for (int y = 40; y <= 420; ++y) set(60, y, 15);
  // About one full sine period over the 560 columns, between y = 60 and 400, hence inside the
  // axes.
  for (int x = 60; x < 620; ++x)
    set(x, 230 - static_cast<int>(std::sin((x - 60) / 89.0) * 170), 14);
  for (int i = 0; i < 400; ++i) {
    // 97 shares no factor with 560, so the 400 symbols fall in different columns: i = 1 gives 157,
    // i = 6 gives 82. The last term of y scatters them up to 7 pixels around the curve without
    // random numbers, so every run draws the same graph.
    const int x = 60 + (i * 97) % 560;
    const int y = 230 - static_cast<int>(std::sin((x - 60) / 89.0) * 170) + (i * 31) % 15 - 7;
    for (int a = -2; a <= 2; ++a) {
      set(x + a, y, 12);
      set(x, y + a, 12);
    }
  }
  return f;
}

// The two ranges are the columns and rows from Args below. The graph is built once, outside the
// timing.
void characterArtOf(benchmark::State& state) {
  const Framebuffer graph = vgaGraph();
  const CellArea area{1, 1, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                      0, 0};
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string art = characterArt(graph, area, {ColourMode::Ansi16, Charset::Utf8});
    bytes = art.size();
    benchmark::DoNotOptimize(art.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(characterArtOf)->Args({80, 25})->Args({200, 60});

void decodeKeys(benchmark::State& state) {
  std::string burst;
  // Mixes plain characters with escape sequences of different lengths and a carriage return, 28
  // bytes per round and 2800 in all.
  for (int i = 0; i < 100; ++i) burst += "a*exp(-b*x)\x1b[A\x1b[1;5D\x1bOP\x1b[3~\r";
  for (auto _ : state) {
    // A new decoder per pass, so no pending input carries over.
    KeyDecoder decoder;
    decoder.feed(burst, 0);
    int keys = 0;
    // Empties the queue, so that taking the keys out is timed too.
    while (decoder.hasKey()) {
      decoder.nextKey();
      ++keys;
    }
    benchmark::DoNotOptimize(keys);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(burst.size()));
}
BENCHMARK(decodeKeys);

}  // namespace
