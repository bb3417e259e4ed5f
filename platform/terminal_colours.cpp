// Colour setup from the environment and the compiled terminal description.
#include "platform/terminal_colours.h"

#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/terminfo.h"

namespace vexa::platform {

namespace {

// Turns environment strings and a described colour count into a ColourSetup.
// coloursFromEnvironment gathers the values, terminfoColours looks up the count, and chooseColours
// tests them in order of precedence, the first match deciding.
bool startsWith(const char* s, const char* prefix) {
  return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

bool equals(const char* s, const char* t) { return s && std::strcmp(s, t) == 0; }

}  // namespace

ColourSetup chooseColours(const char* term, const char* colorTerm, const char* noColor,
                          const char* forced, int terminfoColours) {
  // An unrecognised value falls through to the rules below, as if nothing were forced.
  if (forced) {
    if (equals(forced, "2")) return {ColourMode::Mono, 2};
    if (equals(forced, "8")) return {ColourMode::Linux, 8};
    if (equals(forced, "16")) return {ColourMode::Ansi16, 16};
    if (equals(forced, "256")) return {ColourMode::Ansi256, 256};
    if (equals(forced, "24bit") || equals(forced, "truecolor")) {
      return {ColourMode::TrueColour, 1 << 24};
    }
  }
  if (noColor && *noColor) return {ColourMode::Mono, 2};
  if (!term || !*term || equals(term, "dumb")) return {ColourMode::Mono, 2};
  // A count of -1 (no description) goes on to the name checks, while 0 ends here as monochrome.
  if (terminfoColours >= 0 && terminfoColours < 8) return {ColourMode::Mono, 2};
  // Tested before COLORTERM, so TERM=linux with COLORTERM=truecolor still gives Linux mode and 16
  // colours.
  if (startsWith(term, "linux")) return {ColourMode::Linux, 16};
  if (equals(colorTerm, "truecolor") || equals(colorTerm, "24bit")) {
    return {ColourMode::TrueColour, 1 << 24};
  }
  if (terminfoColours >= 256 || std::strstr(term, "256color")) return {ColourMode::Ansi16, 256};
  return {ColourMode::Ansi16, 16};
}

int terminfoColours(const char* term) {
  const std::optional<TerminalDescription> d = findTerminalDescription(term);
  if (!d) return -1;
  const long colours = d->number(terminfo::kMaxColors);
  // A negative number becomes 0, keeping -1 for a missing description; the cap applies before the
  // narrowing to int.
  return colours < 0 ? 0 : static_cast<int>(colours > 1 << 24 ? 1 << 24 : colours);
}

ColourSetup coloursFromEnvironment() {
  const char* term = std::getenv("TERM");
  return chooseColours(term, std::getenv("COLORTERM"), std::getenv("NO_COLOR"),
                       std::getenv("VEXA_COLOURS"), terminfoColours(term));
}

}  // namespace vexa::platform
