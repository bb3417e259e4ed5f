// Writing and reading the largest data file the tables allow: ten function lines, 127 constants
// and 2000 data pairs (about 60 KB); and reading a million rows of two columns as `vexa --fit`
// reads them (about 38 MB). Counter: bytes_per_second of the file's text.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "files/column_data.h"
#include "files/data_file.h"

namespace {

using namespace vexa;

void fullProblem(fit::Problem& p, plot::GraphSettings& g) {
  fit::resetProblem(p);
  plot::setGraphDefaults(g, plot::PrinterDescription{});
  for (int k = 0; k < fit::FUNCTION_LINES; ++k)
    p.functionLines[static_cast<std::size_t>(k)] = "+c" + std::to_string(k) + "*exp(-x/7.5)";
  for (int k = 1; k <= fit::MAX_CONSTANTS; ++k)
    p.constants[static_cast<std::size_t>(k)] = {"c" + std::to_string(k), 1.0 / (k + 0.37), '*'};
  p.dataCount = fit::MAX_DATA_PAIRS;
  for (int r = 1; r <= fit::MAX_DATA_PAIRS; ++r)
    p.data[static_cast<std::size_t>(r)] = {r * 0.0137 - 3, 1e3 / (r + 1.1)};
}

void BM_WriteDataFile(benchmark::State& state) {
  fit::Problem p;
  plot::GraphSettings g;
  fullProblem(p, g);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = files::dataFileText(p, g);
    bytes += text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_WriteDataFile)->Unit(benchmark::kMillisecond);

void BM_ReadDataFile(benchmark::State& state) {
  fit::Problem p;
  plot::GraphSettings g;
  fullProblem(p, g);
  const std::string text = files::dataFileText(p, g);
  for (auto _ : state) {
    std::istringstream in(text);
    benchmark::DoNotOptimize(files::readDataText(in, p, g));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}
BENCHMARK(BM_ReadDataFile)->Unit(benchmark::kMillisecond);

// A header line and a million rows "x,y", each number with its 17 digits.
void BM_ReadColumnData(benchmark::State& state) {
  std::string text = "x,y\n";
  char line[64];
  for (int i = 0; i < 1'000'000; ++i) {
    const double x = i * 1e-5;
    std::snprintf(line, sizeof line, "%.17g,%.17g\n", x, 80 * std::exp(-0.3 * x) + 5);
    text += line;
  }
  fit::Problem p;
  for (auto _ : state) {
    std::istringstream in(text);
    const files::ColumnDataRead read = files::readColumnData(in, files::ColumnChoice{}, p);
    if (!read.ok) state.SkipWithError(read.message.c_str());
    benchmark::DoNotOptimize(p.data.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}
BENCHMARK(BM_ReadColumnData)->Unit(benchmark::kMillisecond);

}  // namespace
