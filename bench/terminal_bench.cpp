// The terminal's costs: bytes and time of a full repaint and of one typed character, and key
// decoding of a busy burst. (Graphs on the terminal: graph_bench.cpp.)
#include <benchmark/benchmark.h>

#include <string>

#include "platform/key_decoder.h"
#include "platform/renderer.h"

namespace {

using namespace vexa::platform;

// A main-screen-like buffer: rules, menu text, a function.
ScreenBuffer sampleScreen() {
  ScreenBuffer s;
  for (int c = 0; c < kScreenColumns; ++c) {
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
  s.cursorRow = 13;
  return s;
}

void fullRepaint(benchmark::State& state, Charset charset) {
  const ScreenBuffer screen = sampleScreen();
  std::size_t bytes = 0;
  for (auto _ : state) {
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
  renderFrame(view, screen, ColourMode::Ansi16);
  std::size_t bytes = 0;
  int col = 0;
  for (auto _ : state) {
    screen.cells[13][col] = {static_cast<std::uint8_t>('a' + col % 26), 3};
    screen.cursorCol = col + 1;
    const std::string frame = renderFrame(view, screen, ColourMode::Ansi16);
    bytes = frame.size();
    benchmark::DoNotOptimize(frame.data());
    col = (col + 1) % 70;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(typedCharacter);

void decodeKeys(benchmark::State& state) {
  std::string burst;
  for (int i = 0; i < 100; ++i) burst += "a*exp(-b*x)\x1b[A\x1b[1;5D\x1bOP\x1b[3~\r";
  for (auto _ : state) {
    KeyDecoder decoder;
    decoder.feed(burst, 0);
    int keys = 0;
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
