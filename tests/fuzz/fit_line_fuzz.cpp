// Fuzz target: any bytes as a line of --fit-lines. Nothing may crash, hang or read out of
// bounds; a line taken as a problem has its function and rows of the same length, finite (and
// sigmas above 0), and one refused says why.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "batch/fit_lines.h"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vexa::batch;
  BatchOptions options;
  std::string error;
  const int code =
      readFitLine(std::string(reinterpret_cast<const char*>(data), size), options, error);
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
