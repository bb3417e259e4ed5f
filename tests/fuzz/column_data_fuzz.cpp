// Fuzz target: any bytes as a file of columns, with the columns chosen by the first byte (by
// number, or by the names of a header). Nothing may crash, hang or read out of bounds; a read
// that succeeds gives finite rows (and sigmas above 0) in a table that holds them all, and one
// that fails says why and leaves the table as it was.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "files/column_data.h"
#include "tests/fuzz/require.h"

namespace {

using namespace vexa;
using fuzz::require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static fit::Problem p;
  fit::resetProblem(p);
  p.dataCount = 1;
  p.data[1] = {3, 4};
  files::ColumnChoice choice;
  const int pick = data[0];
  choice.x = (pick & 1) != 0 ? "x" : std::to_string(1 + (pick >> 1) % 3);
  choice.y = (pick & 2) != 0 ? "y" : std::to_string(1 + (pick >> 3) % 3);
  if ((pick & 4) != 0) choice.sigma = (pick & 8) != 0 ? "s" : "3";
  std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  const files::ColumnDataRead read = files::readColumnData(in, choice, p);
  if (!read.ok) {
    require(!read.message.empty());
    require(p.dataCount == 1 && p.data[1].x == 3 && p.sigma.empty());
    return 0;
  }
  require(read.rows >= 1 && p.dataCount == read.rows);
  require(p.data.size() >= static_cast<std::size_t>(read.rows) + 1);
  require(p.data.size() >= static_cast<std::size_t>(fit::MAX_DATA_PAIRS) + 1);
  require(p.sigma.empty() == choice.sigma.empty());
  for (int r = 1; r <= read.rows; ++r) {
    const fit::DataPair& pair = p.data[static_cast<std::size_t>(r)];
    require(std::isfinite(pair.x) && std::isfinite(pair.y));
    if (!p.sigma.empty()) require(p.sigma[static_cast<std::size_t>(r)] > 0);
  }
  return 0;
}
