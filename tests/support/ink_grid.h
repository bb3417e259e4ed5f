// Comparing two pictures of one graph drawn at different resolutions (the screen and paper):
// each is cut to the bounding box of its ink and laid on a coarse grid of cells in inches.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace vexa::testing {

// A grid cell is inked when any pixel in it is.
struct InkGrid {
  int columns = 0, rows = 0;
  std::vector<bool> cells;
  bool at(int c, int r) const {
    return c >= 0 && r >= 0 && c < columns && r < rows &&
           cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) +
                 static_cast<std::size_t>(c)];
  }
};

// The ink of a width x height picture at xDpi x yDpi dots per inch, cut to its bounding box and
// sampled on a grid of cellsPerInch cells per inch.
InkGrid inkGrid(int width, int height, double xDpi, double yDpi, double cellsPerInch,
                const std::function<bool(int, int)>& ink);

// The inked cells of a that have no inked cell of b within one cell, and a's inked cells in all.
std::pair<int, int> unmatched(const InkGrid& a, const InkGrid& b);

}  // namespace vexa::testing
