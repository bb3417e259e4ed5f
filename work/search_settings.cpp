// The number-format and iteration-limit commands.
#include "work/search_settings.h"

#include <cstdint>
#include <string>

#include "fit/problem.h"
#include "platform/keys.h"
#include "screen/console.h"
#include "work/main_screen.h"

namespace vexa::work {

using fit::problem;
using platform::ctrl;

namespace {

bool isDigit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

void changeNumberFormat() {
  screen::gotoXY(20, 6);
  screen::setColour(12);
  const platform::Key first = screen::readKey();
  if (isDigit(first.ch)) {
    problem.realFormat.decimals = static_cast<std::int16_t>(first.ch - '0');
    screen::writeText(std::string(1, static_cast<char>(first.ch)));
  }
  bool stepKind = first == ctrl('A');
  // Unless the first key was ^A, a second key is read, so 4 then ^A sets the decimals and also
  // steps the kind.
  if (!stepKind) stepKind = screen::readKey() == ctrl('A');
  if (stepKind) {
    // Wraps around after the last kind: from Auto, (2 + 1) % 3 gives 0, Natural.
    const int next = (static_cast<int>(problem.realFormat.kind) + 1) % 3;
    problem.realFormat.kind = static_cast<core::RealKind>(next);
    screen::writeAt(formatKindName(next), 34, 6);
  }
}

void changeIterationLimits() {
  screen::gotoXY(20, 5);
  screen::setColour(12);
  std::uint8_t c = screen::readKey().ch;
  if (c >= '1' && c <= '9') {
    // The blanks wipe what is left of the old number, and the backspaces put the cursor back just
    // after the first digit.
    screen::writeText(std::string(1, static_cast<char>(c)) + "      \b\b\b\b\b\b");
    std::int32_t limit = c - '0';
    // At most six more digits keep limit within 9999999, which fits 32 bits. Typing 2, 5, 0 gives
    // 2, 25, 250; the key that ends the number is used up.
    for (int digits = 1; digits < 7; ++digits) {
      c = screen::readKey().ch;
      if (!isDigit(c)) break;
      screen::writeChar(static_cast<char>(c));
      limit = limit * 10 + (c - '0');
    }
    problem.maxIter = limit;
  }
  screen::gotoXY(31, 5);
  c = screen::readKey().ch;
  if (isDigit(c)) {
    fit::setTolDigit(problem, c - '0');
  }
  drawSettings();
}

}  // namespace vexa::work
