// A help page as the printer gets it: the lines of its text up to the first show point, with
// the caller's printer codes around each link. Bytes only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vexa::help {

// The printed lines of body, without their line ends: characters as they are, repeats
// expanded, attribute codes and link targets left out, linkOn before and linkOff after each
// link's text. The text ends at the first show point (or the body's end); a last line that
// holds anything counts as a line.
std::vector<std::string> printedPageLines(std::string_view body, std::string_view linkOn,
                                          std::string_view linkOff);

}  // namespace vexa::help
