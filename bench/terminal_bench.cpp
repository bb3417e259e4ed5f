// The terminal's costs: bytes and time of a full repaint, of one typed character and of a list
// moved by a row (scrolled and not), and key decoding of a busy burst. (Graphs on the terminal:
// graph_bench.cpp.)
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

// The data editor's list one row further down: 20 rows of numbers, the current cell
// highlighted on the last, a hint beside the first.
ScreenBuffer listScreen(int first) {
  ScreenBuffer s;
  for (auto& row : s.cells)
    for (Cell& cell : row) cell = {' ', 0x03};
  for (int line = 0; line < 20; ++line) {
    const int number = first + line;
    std::string text = std::to_string(number) + ".      " + std::to_string(number * 0.01);
    text.resize(32, ' ');
    text += std::to_string(100.0 / (number + 1));
    text.resize(51, ' ');
    for (std::size_t i = 0; i < text.size(); ++i)
      s.cells[4 + line][i] = {static_cast<std::uint8_t>(text[i]), 0x0B};
  }
  const std::string hint = "^G=Goto line #";
  for (std::size_t i = 0; i < hint.size(); ++i)
    s.cells[4][51 + i] = {static_cast<std::uint8_t>(hint[i]), 0x03};
  for (int c = 11; c < 26; ++c) s.cells[23][c].attr = 0x30;
  s.cursorRow = 23;
  s.cursorCol = 11;
  return s;
}

void listDown(benchmark::State& state, ScrollForm form) {
  const OutputStyle style{ColourMode::Ansi16, Charset::Utf8, form};
  const ScreenBuffer before = listScreen(100);
  const ScreenBuffer after = listScreen(101);
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TerminalView view;
    renderFrame(view, before, style);
    state.ResumeTiming();
    const std::string frame = renderFrame(view, after, style);
    bytes = frame.size();
    benchmark::DoNotOptimize(frame.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(listDown, NoScrolling, ScrollForm::None);
BENCHMARK_CAPTURE(listDown, ScrollUpDown, ScrollForm::Index);
BENCHMARK_CAPTURE(listDown, DeleteInsertLine, ScrollForm::InsertDelete);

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
