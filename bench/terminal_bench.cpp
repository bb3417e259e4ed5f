// The terminal's costs: bytes and time of a full repaint, of one typed character and of a list
// moved by a row (scrolled and not), and key decoding of a busy burst. (Graphs on the terminal:
// graph_bench.cpp.)
#include <benchmark/benchmark.h>

#include <string>

#include "platform/key_decoder.h"
#include "platform/renderer.h"
#include "tests/platform/list_screen.h"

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

void typedCharacter(benchmark::State& state, ScrollForm form) {
  const OutputStyle style{ColourMode::Ansi16, Charset::Utf8, form};
  ScreenBuffer screen = sampleScreen();
  TerminalView view;
  renderFrame(view, screen, style);
  std::size_t bytes = 0;
  int col = 0;
  for (auto _ : state) {
    screen.cells[13][col] = {static_cast<std::uint8_t>('a' + col % 26), 3};
    screen.cursorCol = col + 1;
    const std::string frame = renderFrame(view, screen, style);
    bytes = frame.size();
    benchmark::DoNotOptimize(frame.data());
    col = (col + 1) % 70;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
// Without a scroll form, and with one, where the frame is looked at for rows that moved.
BENCHMARK_CAPTURE(typedCharacter, NoScrolling, ScrollForm::None);
BENCHMARK_CAPTURE(typedCharacter, Scrolling, ScrollForm::Index);

// The data editor's list one row further down, then back up: every frame moves it a row.
void listDown(benchmark::State& state, ScrollForm form) {
  const OutputStyle style{ColourMode::Ansi16, Charset::Utf8, form};
  const ScreenBuffer lists[2] = {listScreen(100), listScreen(101)};
  TerminalView view;
  renderFrame(view, lists[0], style);
  std::size_t bytes = 0;
  int next = 1;
  for (auto _ : state) {
    const std::string frame = renderFrame(view, lists[next], style);
    bytes += frame.size();
    benchmark::DoNotOptimize(frame.data());
    next ^= 1;
  }
  state.counters["bytes"] =  // a frame, on average
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(listDown, NoScrolling, ScrollForm::None);
BENCHMARK_CAPTURE(listDown, ScrollUpDown, ScrollForm::Index);
BENCHMARK_CAPTURE(listDown, DeleteInsertLine, ScrollForm::InsertDelete);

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
