// A graph as the lines that drew it: the plot engine records each line of a graph on the screen
// here as well as in pixels, so that the graph can be written as a vector file (SVG, PDF) in
// which every line stays a line and every letter of the stroke font its strokes.
#pragma once

#include <cstdint>
#include <vector>

namespace vexa::platform {

// One straight stroke with round ends, in inches from the page's top left corner (y downwards);
// a stroke from a point to itself is a dot. Its pen is an ellipse penWidth x penHeight inches,
// as the pixels of a display need not be square.
struct VectorLine {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double penWidth = 0, penHeight = 0;
  std::uint8_t colour = 0;  // the palette entry it was drawn in
  bool operator==(const VectorLine&) const = default;
};

// The page of a graph and its lines. The page lies in the framebuffer with its top left corner
// at pixel (left, top), xDpi x yDpi pixels to the inch, so that a line drawn at that size covers
// the pixels the plot engine set for it.
struct VectorPage {
  double width = 0, height = 0;  // inches; 0 x 0: no graph was drawn
  double xDpi = 0, yDpi = 0;
  int left = 0, top = 0;
  std::vector<VectorLine> lines;  // in the order they were drawn
  bool operator==(const VectorPage&) const = default;
};

}  // namespace vexa::platform
