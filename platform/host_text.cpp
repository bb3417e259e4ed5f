// Conversions between code page 437 and the host's UTF-8.
#include "platform/host_text.h"

#include "platform/cp437.h"

namespace vexa::platform {

// Checks and decodes UTF-8 one character at a time, and converts whole texts to and from code page
// 437. hostToCp437 steps through its input with decodeUtf8, whose result is both the distance to
// advance and, when 0, the sign of bad bytes; c may then hold a partial value.
std::size_t decodeUtf8(std::string_view text, std::size_t at, char32_t& c) {
  if (at >= text.size()) return 0;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    c = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1Fu, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0Fu, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07u, min = 0x10000;
  } else {
    return 0;
  }
  if (length > text.size() - at) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(at + k) & 0x3Fu);
  }
  // Catches overlong forms the lead byte lets through: E0 81 81 decodes to 65, below the minimum
  // 0x800.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return length;
}

std::string cp437ToHost(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80)
      out += ch;
    else
      out += cp437ToUtf8(b);
  }
  return out;
}

std::string hostToCp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out += text[i++];
      continue;
    }
    char32_t c = 0;
    const std::size_t length = decodeUtf8(text, i, c);
    const int code = length > 0 ? unicodeToCp437(c) : -1;
    out += code > 0 ? static_cast<char>(code) : '?';
    i += length > 0 ? length : 1;
  }
  return out;
}

}  // namespace vexa::platform
