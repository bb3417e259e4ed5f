// The body interpreter behind the help viewer's pages.
#include "help/page_render.h"

#include <algorithm>

namespace vexa::help {

// Turns a page's body codes into coloured cells of a work buffer, one show point at a time. Each
// call of drawToShowPoint takes codes from the same walker, so drawing resumes where the last call
// stopped and link numbers run on across show points. The current attribute, column and line are
// shared state: codes change them and put writes with them. Places of links fill in as their
// opening markers are met.
PageDrawing::PageDrawing(const Page& page, const PageLook& look, bool colour, int selectedLink,
                         WorkBuffer& buffer)
    : page_(page),
      look_(look),
      colour_(colour),
      selected_(selectedLink),
      buffer_(buffer),
      walker_(page.body),
      places_(page.links.size()),
      attr_(look.textAttr) {
  buffer_.width = std::clamp(look.window.innerWidth(), 1, kMaxInnerWidth);
  buffer_.height = std::clamp(look.window.innerHeight(), 1, kMaxInnerHeight);
  for (auto& row : buffer_.cells)
    for (platform::Cell& cell : row) cell = {' ', look.textAttr};
}

bool PageDrawing::drawToShowPoint(int& delay) {
  BodyCode c;
  while (walker_.next(c)) {
    switch (c.kind) {
      case CodeKind::Character: put(c.ch); break;
      case CodeKind::Repeat:
        for (int i = 0; i < c.count; ++i) put(c.ch);
        break;
      case CodeKind::LineEnd: endLine(); break;
      case CodeKind::Attribute: setAttribute(colour_ ? c.colour : c.mono); break;
      case CodeKind::LinkOpen: openLink(c); break;
      // Dropping what is left of the hidden count keeps a closed link from swallowing the text
      // after it.
      case CodeKind::LinkClose:
        attr_ = look_.textAttr;
        hiddenLeft_ = 0;
        break;
      case CodeKind::ShowPoint:
        ++showPoints_;
        delay = c.delay;
        column_ = 1;
        line_ = 1;
        attr_ = look_.textAttr;
        return true;
      case CodeKind::Cut: break;
    }
  }
  return false;
}

void PageDrawing::put(std::uint8_t ch) {
  if (hiddenLeft_ > 0) {
    --hiddenLeft_;
    return;
  }
  // Text beyond the inner area is not shown, but it still moves the column on.
  if (column_ <= buffer_.width && line_ <= buffer_.height)
    buffer_.cells[line_ - 1][column_ - 1] = {ch, attr_};
  ++column_;
}

// Inside a link or coloured run the rest of the line takes the current attribute up to the inner
// edge; the characters there stay.
void PageDrawing::endLine() {
  if (attr_ != look_.textAttr && line_ <= buffer_.height)
    for (int col = column_; col <= buffer_.width; ++col)
      buffer_.cells[line_ - 1][col - 1].attr = attr_;
  column_ = 1;
  ++line_;
}

void PageDrawing::openLink(const BodyCode& c) {
  const int number = ++linksMet_;
  attr_ = number == selected_ ? look_.selectedAttr : look_.linkAttr;
  // linkText reads ahead from the marker while the walker stays put, so the link's characters
  // still come through put, which skips the hidden ones.
  const LinkText text = linkText(page_.body, c.at);
  hiddenLeft_ = text.hidden;
  if (number > static_cast<int>(places_.size())) return;  // beyond the selectable ones
  places_[static_cast<std::size_t>(number - 1)] = {
      column_, line_, static_cast<int>(text.text.size() - text.hidden)};
}

// Adding 128 in eight bits switches blink both ways: 31 becomes 159, and a second time 287 wraps
// back to 31.
void PageDrawing::setAttribute(std::uint8_t value) {
  if (value == code::kTextAttr)
    attr_ = look_.textAttr;
  else if (value == code::kBlink)
    attr_ = static_cast<std::uint8_t>(attr_ + code::kBlink);
  else
    attr_ = value;
}

}  // namespace vexa::help
