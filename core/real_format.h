// How reals are shown and read: the display kind and decimals chosen on the main screen, the
// fixed and scientific conversions every shown number rests on, and the conversions of typed
// text to reals and integers. Pure code: no screen, no heap in the conversions to RealText.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/real.h"

namespace vexa::core {

enum class RealKind : std::int16_t { Natural = 0, Scientific = 1, Auto = 2 };

struct RealFormat {
  RealKind kind = RealKind::Auto;  // display kind
  std::int16_t decimals = 4;       // decimal places; each kind uses them its own way
};

constexpr int kMaxSignificantDigits = 11;  // no conversion shows more
constexpr int kMaxText = 255;              // longest text a conversion gives

// A converted number held without heap memory: at most kMaxText characters.
struct RealText {
  std::array<char, kMaxText + 1> chars{};
  int length = 0;

  std::string_view view() const noexcept {
    return {chars.data(), static_cast<std::size_t>(length)};
  }
  std::string str() const { return std::string(view()); }
};

// Fixed conversion: optional "-", the integer digits (a single 0 below 1), and when decimals > 0
// a "." and that many digits (decimals beyond 11 are taken as 11, below 0 as 0); padded on the
// left with blanks to width. At most 11 significant digits, rounded half up.
RealText fixedToText(Real value, int width, int decimals) noexcept;

// Scientific conversion: a blank or "-", one digit, ".", digits - 1 digits, "E", the exponent's
// sign and at least two exponent digits. digits is taken as 2..11; rounded half up.
RealText scientificToText(Real value, int digits) noexcept;

// The text of a real in a display format, right-aligned in width columns when shorter
// (width 0: no padding); stripZeros removes the trailing zeros of the fraction.
RealText formatRealText(Real value, int width, RealFormat format, bool stripZeros) noexcept;
std::string formatReal(Real value, int width, RealFormat format, bool stripZeros);

// A value as the work screens and reports in a line show it: in format, trailing zeros
// stripped, no padding.
std::string shownNumber(Real value, RealFormat format);

// shownNumber cut to kMaxPanelNumber characters: the values of the progress panel and of the
// progress line of a run without the screen.
constexpr std::size_t kMaxPanelNumber = 21;
std::string panelNumber(Real value, RealFormat format);

// Converts a typed number after repairing the forms ".5", "-.5", "7.", "1.e3" and a leading "_".
// errorPosition 0: success. Otherwise it is the 1-based position, in the repaired text, of the
// first unusable character (one past the end when the text ends too early), and value is 0.
void textToReal(std::string_view text, Real& value, int& errorPosition) noexcept;

// The decimal conversion under textToReal, without its repairs: leading blanks, one optional
// sign ("+", "-" or a blank), digits, optionally "." and digits, optionally "E"/"e" and a signed
// exponent of -63..63. Returns 0 or the error position as textToReal does.
int convertReal(std::string_view text, Real& value) noexcept;

// Integer conversion: leading blanks, one optional sign, decimal digits or "$" and hexadecimal
// digits, nothing after them; the value must fit 32 bits (hexadecimal: any 32-bit pattern).
// errorPosition 0: success; otherwise the 1-based position of the first bad character and 0.
void textToInt(std::string_view text, std::int32_t& value, int& errorPosition) noexcept;

}  // namespace vexa::core
