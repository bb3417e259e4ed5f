// Drawing a page's body into the work buffer that the viewer copies to the screen: the codes
// interpreted up to each show point in turn, and the place of every link met on the way.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "help/help_file.h"
#include "platform/device.h"

namespace vexa::help {

// The largest inner area of a page window.
constexpr int kMaxInnerWidth = 78;
constexpr int kMaxInnerHeight = 23;

// The inner area of a page window, drawn off the screen.
struct WorkBuffer {
  int width = 0;   // 1..kMaxInnerWidth
  int height = 0;  // 1..kMaxInnerHeight
  platform::Cell cells[kMaxInnerHeight][kMaxInnerWidth];
};

// Where a link's text starts in the inner area (column and line from 1; 0 while the drawing has
// not met it), and how many cells its visible text takes.
struct LinkPlace {
  int column = 0;
  int line = 0;
  int length = 0;
};

// Draws one page's body into a work buffer, show point by show point.
class PageDrawing {
 public:
  // Sizes buffer to the inner area of look's window and fills it with blanks in the text
  // attribute. colour picks the colour or the monochrome value of attribute codes; the link
  // numbered selectedLink (from 1) is drawn in the selected-link attribute. The drawing keeps
  // page, look and buffer by reference: they must outlive it.
  PageDrawing(const Page& page, const PageLook& look, bool colour, int selectedLink,
              WorkBuffer& buffer);

  // Interprets the body into the buffer up to the next show point. Returns true with that
  // point's delay; false when the body ended first. After a show point drawing starts again at
  // column 1 of line 1 in the text attribute, over what is there.
  bool drawToShowPoint(int& delay);

  // The place of every selectable link (entry k - 1 for link k).
  const std::vector<LinkPlace>& links() const { return places_; }
  int showPointsMet() const { return showPoints_; }

 private:
  void put(std::uint8_t ch);
  void endLine();
  void openLink(const BodyCode& c);
  void setAttribute(std::uint8_t value);

  const Page& page_;
  const PageLook& look_;
  bool colour_;
  int selected_;
  WorkBuffer& buffer_;
  BodyWalker walker_;
  std::vector<LinkPlace> places_;
  int column_ = 1;
  int line_ = 1;
  std::uint8_t attr_;
  int linksMet_ = 0;
  std::size_t hiddenLeft_ = 0;  // characters of a command link's "[command]" still to skip
  int showPoints_ = 0;
};

}  // namespace vexa::help
