// The page shown by the viewer: read, laid out, and drawn with its transition and pauses.
#include <algorithm>
#include <vector>

#include "help/page_screen.h"
#include "help/viewer.h"
#include "help/viewer_session.h"
#include "screen/console.h"

namespace vexa::help {

namespace {

// Title control characters that choose a transition for the first show point.
enum Transition {
  kFromTop = 1,
  kFromBottom = 2,
  kFromLeft = 3,
  kFromRight = 4,
  kEdgesIn = 5,    // columns 1, w, 2, w - 1, 3, ...
  kMiddleOut = 6,  // the same order reversed
};

// A pause of ms milliseconds, left out when a key is waiting: a key typed hurries the page on.
void pauseUnlessKey(int ms) {
  if (!screen::keyPressed()) screen::delay(ms);
}

// The column order of kEdgesIn over width columns.
std::vector<int> edgesInOrder(int width) {
  std::vector<int> order;
  for (int left = 1, right = width; left <= right; ++left, --right) {
    order.push_back(left);
    if (left != right) order.push_back(right);
  }
  return order;
}

// Puts the work buffer into the page window by the steps of transition, each step followed by
// a pause of ms; any other transition puts it there at once.
void showWithTransition(const WorkBuffer& buffer, const PageLook& look, int transition, int ms) {
  const int width = buffer.width;
  const int height = buffer.height;
  const auto line = [&](int l) { showWorkArea(buffer, look, 1, width, l, l); };
  const auto column = [&](int c) { showWorkArea(buffer, look, c, c, 1, height); };
  switch (transition) {
    case kFromTop:
      for (int l = 1; l <= height; ++l) line(l), pauseUnlessKey(ms);
      break;
    case kFromBottom:
      for (int l = height; l >= 1; --l) line(l), pauseUnlessKey(ms);
      break;
    case kFromLeft:
      for (int c = 1; c <= width; ++c) column(c), pauseUnlessKey(ms);
      break;
    case kFromRight:
      for (int c = width; c >= 1; --c) column(c), pauseUnlessKey(ms);
      break;
    case kEdgesIn:
    case kMiddleOut: {
      std::vector<int> order = edgesInOrder(width);
      if (transition == kMiddleOut) std::reverse(order.begin(), order.end());
      for (const int c : order) column(c), pauseUnlessKey(ms);
      break;
    }
    default: showWorkBuffer(buffer, look); break;
  }
}

// Reads the page shown into the session and puts its layout in force.
bool readShown(ViewSession& s) {
  s.loaded = 0;
  if (!readPage(viewer.file, s.page, s.shown)) {
    readFailed(s);
    return false;
  }
  applyTrailer(s.shown.trailer, screen::isColour(), viewer.look);
  s.visible.clear();
  for (const std::size_t marker : s.shown.links)
    s.visible.push_back(linkText(s.shown.body, marker).visible());
  s.loaded = s.page;
  return true;
}

}  // namespace

int selectedLink(const ViewSession& s) {
  return viewer.selectedLink[static_cast<std::size_t>(s.page - 1)];
}

void readFailed(ViewSession& s) {
  s.error = true;
  showReadError();
}

bool loadPage(ViewSession& s) {
  if (!readShown(s)) return false;
  // The links' places come from drawing the body, here off the screen.
  PageDrawing drawing(s.shown, viewer.look, screen::isColour(), selectedLink(s), s.buffer);
  for (int delay = 0; drawing.drawToShowPoint(delay);) {
  }
  s.places = drawing.links();
  return true;
}

void drawPage(ViewSession& s) {
  // A page drawn again (after the print menu, a command, a bookmark set) is not read again: its
  // bytes and links are held, and its layout is still in force, since only reading a page
  // changes viewer.look.
  if (s.loaded != s.page && !readShown(s)) return;
  const PageWindow& w = viewer.look.window;
  // The caller's screen around the window takes away the frame of the page before.
  if (!viewer.keepBackground && !viewer.appScreen.empty())
    screen::restoreOutside(viewer.appScreen, w.left, w.top, w.right, w.bottom);
  drawPageFrame(s.shown, viewer.look, s.range, s.page);
  PageDrawing drawing(s.shown, viewer.look, screen::isColour(), selectedLink(s), s.buffer);
  const int transition = titleControl(s.shown.title);
  int delay = 0;
  for (bool first = true; drawing.drawToShowPoint(delay); first = false) {
    const int ms = delay * delay;
    showWithTransition(s.buffer, viewer.look, first ? transition : 0, ms);
    pauseUnlessKey(ms);
  }
  s.places = drawing.links();
}

}  // namespace vexa::help
