// Fuzz target: any bytes as a line of --fit-lines. Nothing may crash, hang or read out of
// bounds; a line taken as a problem has its function and rows of the same length, finite (and
// sigmas above 0), and one refused says why. A line the direct reader takes, the JSON library
// takes too, as the very same problem.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/fit_line_reader.h"
#include "tests/fuzz/require.h"

namespace {

using vexa::fuzz::require;

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i])) return false;
  return true;
}

// The direct reader's problem is the library's.
void requireSameAsLibrary(const std::string& text, const vexa::batch::BatchOptions& plain) {
  using namespace vexa::batch;
  BatchOptions library;
  std::string error;
  require(readFitLineByLibrary(text, library, error) == exit_code::kOk);
  require(plain.idJson == library.idJson && plain.function == library.function &&
          plain.variable == library.variable && plain.fixed == library.fixed &&
          plain.relative == library.relative && plain.absoluteSigma == library.absoluteSigma &&
          plain.maxIter == library.maxIter && plain.tolDigit == library.tolDigit);
  require(plain.startValues.size() == library.startValues.size());
  for (std::size_t i = 0; i < plain.startValues.size(); ++i)
    require(plain.startValues[i].first == library.startValues[i].first &&
            std::bit_cast<std::uint64_t>(plain.startValues[i].second) ==
                std::bit_cast<std::uint64_t>(library.startValues[i].second));
  require(sameBits(plain.rows->x, library.rows->x) && sameBits(plain.rows->y, library.rows->y) &&
          sameBits(plain.rows->sigma, library.rows->sigma));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vexa::batch;
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    BatchOptions plain;
    if (readPlainFitLine(text, plain)) requireSameAsLibrary(text, plain);
  }
  BatchOptions options;
  std::string error;
  const int code = readFitLine(text, options, error);
  if (code != exit_code::kOk) {
    require(!error.empty());
    return 0;
  }
  require(error.empty() && options.rows != nullptr);
  const GivenRows& rows = *options.rows;
  require(!rows.x.empty() && rows.y.size() == rows.x.size());
  require(rows.sigma.empty() || rows.sigma.size() == rows.x.size());
  for (std::size_t i = 0; i < rows.x.size(); ++i) {
    require(std::isfinite(rows.x[i]) && std::isfinite(rows.y[i]));
    if (!rows.sigma.empty()) require(rows.sigma[i] > 0 && std::isfinite(rows.sigma[i]));
  }
  if (options.maxIter) require(*options.maxIter >= 1 && *options.maxIter <= 9999999);
  if (options.tolDigit) require(*options.tolDigit >= 0 && *options.tolDigit <= 9);
  return 0;
}
