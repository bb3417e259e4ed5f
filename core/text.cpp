// The case of texts.
#include "core/text.h"

namespace vexa::core {

std::string upperCase(std::string_view text) {
  std::string out(text);
  // A char argument selects the header's char overload, so this does not recurse.
  for (char& c : out) c = upperCase(c);
  return out;
}

// Edits a copy, byte by byte: "Ab1" gives "ab1".
std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lowerCase(c);
  return out;
}

}  // namespace vexa::core
