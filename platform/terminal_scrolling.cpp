// Scroll setup from the terminal's description.
#include "platform/terminal_scrolling.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace vexa::platform {

namespace {

// The whole string must match, so the same capability written with anything extra counts as
// absent.
bool has(const TerminalDescription& d, int index, const char* form) {
  const std::string* s = d.string(index);
  return s && *s == form;
}

}  // namespace

ScrollForm chooseScrolling(const char* forced, const TerminalDescription* description) {
  // Only the exact word "off" counts; any other value leaves the choice to the description.
  if (forced && std::strcmp(forced, "off") == 0) return ScrollForm::None;
  if (!description || !has(*description, terminfo::kChangeScrollRegion, "\x1b[%i%p1%d;%p2%dr"))
    return ScrollForm::None;
  // Both directions must be there: a terminal with only one of the pair falls through to the next
  // form.
  if (has(*description, terminfo::kParmIndex, "\x1b[%p1%dS") &&
      has(*description, terminfo::kParmReverseIndex, "\x1b[%p1%dT"))
    return ScrollForm::Index;
  if (has(*description, terminfo::kParmDeleteLine, "\x1b[%p1%dM") &&
      has(*description, terminfo::kParmInsertLine, "\x1b[%p1%dL"))
    return ScrollForm::InsertDelete;
  return ScrollForm::None;
}

ScrollForm scrollingFromEnvironment() {
  const std::optional<TerminalDescription> d = findTerminalDescription(std::getenv("TERM"));
  // `d` owns the description, so the pointer into it holds until this call has returned.
  return chooseScrolling(std::getenv("VEXA_SCROLL"), d ? &*d : nullptr);
}

}  // namespace vexa::platform
