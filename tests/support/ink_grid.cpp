// The ink grids of the picture comparisons.
#include "tests/support/ink_grid.h"

#include <algorithm>

namespace vexa::testing {

// Reduces pictures of different resolutions to grids that can be compared. The ink is scanned
// twice, first for its bounding box, then to mark cells measured in inches from the box's corner;
// unmatched then counts the cells of one grid that have no partner in the other.
InkGrid inkGrid(int width, int height, double xDpi, double yDpi, double cellsPerInch,
                const std::function<bool(int, int)>& ink) {
  int x0 = width, x1 = -1, y0 = height, y1 = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (ink(x, y)) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  InkGrid g;
  // Without any ink x1 is still -1, and the grid stays at 0 by 0, for which at() answers false
  // everywhere.
  if (x1 < 0) return g;
  // The extra cell keeps the last index in range: 100 pixels at 100 dpi and 10 cells per inch give
  // 11 columns, and the last pixel falls into column 9.
  g.columns = static_cast<int>((x1 - x0 + 1) / xDpi * cellsPerInch) + 1;
  g.rows = static_cast<int>((y1 - y0 + 1) / yDpi * cellsPerInch) + 1;
  g.cells.assign(static_cast<std::size_t>(g.columns) * static_cast<std::size_t>(g.rows), false);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (ink(x, y)) {
        const int c = static_cast<int>((x - x0) / xDpi * cellsPerInch);
        const int r = static_cast<int>((y - y0) / yDpi * cellsPerInch);
        g.cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(g.columns) +
                static_cast<std::size_t>(c)] = true;
      }
  return g;
}

std::pair<int, int> unmatched(const InkGrid& a, const InkGrid& b) {
  int missing = 0, total = 0;
  for (int r = 0; r < a.rows; ++r)
    for (int c = 0; c < a.columns; ++c) {
      if (!a.at(c, r)) continue;
      ++total;
      bool near = false;
      // Neighbours beyond the edge need no test here, since at() is false outside the grid. Only
      // a's cells are checked; ink that b alone has shows up with the arguments swapped.
      for (int dr = -1; dr <= 1 && !near; ++dr)
        for (int dc = -1; dc <= 1 && !near; ++dc) near = b.at(c + dc, r + dr);
      if (!near) ++missing;
    }
  return {missing, total};
}

}  // namespace vexa::testing
