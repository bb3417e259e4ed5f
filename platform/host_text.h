// Text crossing between the programs (code page 437 bytes) and the host (UTF-8): commands going
// out to the shell, and the working directory and command output coming back to the screen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vexa::platform {

// The host form of a code page 437 text: ASCII stays, every other byte becomes the UTF-8 of
// its glyph.
std::string cp437ToHost(std::string_view text);

// The code page 437 form of a host text: ASCII stays, characters with a code page 437 form
// take it, and any other character (or a byte that is not valid UTF-8) becomes '?'.
std::string hostToCp437(std::string_view text);

// Decodes the UTF-8 character that starts at text[at] into c (ASCII included). Returns its length
// in bytes, or 0 when the bytes there are not a valid character in its shortest form.
std::size_t decodeUtf8(std::string_view text, std::size_t at, char32_t& c);

}  // namespace vexa::platform
