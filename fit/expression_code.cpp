// Messages and the readable listing of compiled code.
#include "fit/expression_code.h"

namespace vexa::fit {

std::string_view syntaxErrorMessage(int code) {
  // The table has kSyntaxErrorCount + 1 entries, so code 15 is still a valid index.
  if (code < 0 || code > kSyntaxErrorCount) return {};
  return kSyntaxMessages[static_cast<std::size_t>(code)];
}

std::string disassemble(std::string_view code) {
  // kOperators spells both subtract and negate "-"; this table keeps them apart in the listing.
  static constexpr std::string_view kSymbols[] = {"+", "-", "*", "/", "^", "neg"};
  std::string out;
  auto part = [&out](std::string_view s, std::string_view more = {}) {
    if (!out.empty()) out += ' ';
    out += s;
    out += more;
  };
  for (std::size_t i = 0; i < code.size(); ++i) {
    // Where char is signed, constant bytes from 0x80 up would be negative and miss every range
    // test below.
    auto b = static_cast<std::uint8_t>(code[i]);
    if (b >= 'A' && b <= 'F') {
      part(kSymbols[b - 'A']);
    } else if (isFunction(b)) {
      part(kOperators[static_cast<std::size_t>(b - 'A')]);
    } else if (b == 'Z') {
      part("x");
    } else if (b == '_') {
      std::size_t end = i + 1;
      while (end < code.size() && isLiteralByte(static_cast<std::uint8_t>(code[end]))) ++end;
      part(code.substr(i + 1, end - i - 1));
      // Leaves i on the last digit for the loop's ++i: in "_12Z" end is 3, i becomes 2, and Z
      // comes next.
      i = end - 1;
    } else if (b == '(' || b == ')') {
      const char bracket = static_cast<char>(b);
      part(std::string_view(&bracket, 1));
    } else if (isConstantByte(b)) {
      // Byte 0x80 gives c1.
      part("c", std::to_string(b - 127));
    } else if (isMarker(b)) {
      part("<", std::to_string(b));
      out += '>';
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      const char hex[] = {'?', kHex[b >> 4], kHex[b & 15]};
      // hex has no terminating zero, hence the explicit length.
      part(std::string_view(hex, 3));
    }
  }
  return out;
}

}  // namespace vexa::fit
