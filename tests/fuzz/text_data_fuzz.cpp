// Fuzz target: any bytes as a plain text data file, read into a table of a few rows from a row
// and in columns chosen by the first two bytes. Nothing may crash, hang or read out of bounds;
// the table keeps at most 2000 rows, never gets row 2000 from the file and keeps the rows above
// the start as they were.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "files/text_data.h"
#include "tests/fuzz/require.h"

namespace {

using namespace vexa;
using fuzz::require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static fit::Problem p;
  fit::resetProblem(p);
  constexpr int kRows = 1995;  // near the end of the table, so that the limit is met often
  p.dataCount = kRows;
  for (int r = 1; r <= kRows; ++r) p.data[static_cast<std::size_t>(r)] = {1.0 * r, -1.0 * r};
  const files::TextColumns columns = data[0] % 3 == 0   ? files::TextColumns::Both
                                     : data[0] % 3 == 1 ? files::TextColumns::XOnly
                                                        : files::TextColumns::YOnly;
  const int start = kRows - 10 + data[1] % 16;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data + 2), size - 2));
  const files::TextDataRead read = files::readTextData(in, p, start, columns);
  require(p.dataCount >= kRows && p.dataCount <= fit::MAX_DATA_PAIRS - 1);
  require(read.nextRow >= 1 && read.nextRow <= fit::MAX_DATA_PAIRS);
  require(p.data[fit::MAX_DATA_PAIRS].x == 0 && p.data[fit::MAX_DATA_PAIRS].y == 0);
  for (int r = 1; r < kRows - 10; ++r)
    require(p.data[static_cast<std::size_t>(r)].x == r &&
            p.data[static_cast<std::size_t>(r)].y == -r);
  return 0;
}
