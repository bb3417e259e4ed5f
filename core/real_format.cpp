// Number formatting and parsing. Every shown digit comes from one decimal expansion of the value
// (see decimalDigits), rounded half up on the digit after the last one kept.
#include "core/real_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "core/index.h"

namespace vexa::core {
namespace {

// The decimal expansion a value is shown from: the value correctly rounded to 15 significant
// digits (every decimal of up to 15 digits that was typed comes back as typed), then rounded half
// up to what a conversion keeps. 15 digits reach well past the 11 that are ever shown.
constexpr int kSourceDigits = 15;

struct Digits {
  std::array<char, kSourceDigits> d{};  // significant digits, d[0] the first; all '0' for zero
  int exponent = 0;                     // power of ten of d[0]
  bool negative = false;
  bool zero = true;
};

Digits decimalDigits(Real value) noexcept {
  Digits r;
  r.d.fill('0');
  r.negative = value < 0;
  if (value == 0) return r;
  r.zero = false;
  // to_chars is exact and independent of the locale: "d.dddddddddddddde+XX".
  char buf[48];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                           kSourceDigits - 1);
  const char* p = buf;
  r.d[0] = *p++;
  ++p;  // '.'
  for (int i = 1; i < kSourceDigits; ++i) r.d[index(i)] = *p++;
  ++p;  // 'e'
  bool negativeExponent = *p++ == '-';
  int e = 0;
  while (p < res.ptr) e = e * 10 + (*p++ - '0');
  r.exponent = negativeExponent ? -e : e;
  return r;
}

// Keeps `keep` significant digits and rounds half up on the next one. keep 0 rounds on the first
// digit (which may carry to a new "1"); keep < 0 leaves zero. Later digits become '0'.
void roundDigits(Digits& r, int keep) noexcept {
  if (r.zero || keep >= kSourceDigits) return;
  if (keep < 0) {
    r.d.fill('0');
    r.zero = true;
    return;
  }
  bool up = r.d[index(keep)] >= '5';
  for (int i = keep; i < kSourceDigits; ++i) r.d[index(i)] = '0';
  if (!up) {
    r.zero = keep == 0;
    return;
  }
  int i = keep - 1;
  while (i >= 0 && r.d[index(i)] == '9') r.d[index(i--)] = '0';
  if (i >= 0) {
    ++r.d[index(i)];
  } else {  // carry out of the first digit
    r.d[0] = '1';
    ++r.exponent;
  }
}

// The digit of the rounded expansion at the decimal place 10^place.
char digitAt(const Digits& r, int place) noexcept {
  const int at = r.exponent - place;
  if (r.zero || at < 0 || at >= kSourceDigits) return '0';
  return r.d[index(at)];
}

// Small editing helpers on a RealText; writes beyond kMaxText are dropped.
void put(RealText& t, char c) noexcept {
  if (t.length < kMaxText) t.chars[index(t.length++)] = c;
}
void put(RealText& t, std::string_view s) noexcept {
  for (char c : s) put(t, c);
}
int find(const RealText& t, std::string_view s, int from = 0) noexcept {
  auto at = t.view().find(s, index(from));
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}
void erase(RealText& t, int at) noexcept {
  std::memmove(&t.chars[index(at)], &t.chars[index(at) + 1], index(t.length - at - 1));
  --t.length;
}
void padLeft(RealText& t, int width) noexcept {
  if (width > kMaxText) width = kMaxText;
  int pad = width - t.length;
  if (pad <= 0) return;
  std::memmove(&t.chars[index(pad)], &t.chars[0], index(t.length));
  for (int i = 0; i < pad; ++i) t.chars[index(i)] = ' ';
  t.length += pad;
}

// Infinite and undefined values cannot be reals of the problem; they are named rather than
// shown as digits.
bool putNonFinite(RealText& t, Real value) noexcept {
  if (std::isnan(value)) {
    put(t, "NaN");
  } else if (std::isinf(value)) {
    put(t, value < 0 ? "-Inf" : "Inf");
  } else {
    return false;
  }
  return true;
}

int clampInt(int v, int lo, int hi) noexcept { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

RealText fixedToText(Real value, int width, int decimals) noexcept {
  RealText t;
  if (!putNonFinite(t, value)) {
    int d = clampInt(decimals, 0, kMaxSignificantDigits);
    Digits r = decimalDigits(value);
    // Only the digits that reach the requested decimal place, and at most 11.
    int keep = r.exponent + 1 + d;
    roundDigits(r, keep < kMaxSignificantDigits ? keep : kMaxSignificantDigits);
    if (r.negative) put(t, '-');
    if (r.zero || r.exponent < 0) {
      put(t, '0');
    } else {
      for (int place = r.exponent; place >= 0; --place) put(t, digitAt(r, place));
    }
    if (d > 0) {
      put(t, '.');
      for (int place = -1; place >= -d; --place) put(t, digitAt(r, place));
    }
  }
  padLeft(t, width);
  return t;
}

RealText scientificToText(Real value, int digits) noexcept {
  RealText t;
  if (putNonFinite(t, value)) return t;
  int n = clampInt(digits, 2, kMaxSignificantDigits);
  Digits r = decimalDigits(value);
  roundDigits(r, n);
  put(t, r.negative ? '-' : ' ');
  put(t, r.d[0]);
  put(t, '.');
  for (int i = 1; i < n; ++i) put(t, r.d[index(i)]);
  put(t, 'E');
  put(t, r.exponent < 0 ? '-' : '+');
  int e = r.exponent < 0 ? -r.exponent : r.exponent;
  if (e >= 100) put(t, static_cast<char>('0' + e / 100));
  put(t, static_cast<char>('0' + e / 10 % 10));
  put(t, static_cast<char>('0' + e % 10));
  return t;
}

RealText formatRealText(Real value, int width, RealFormat format, bool stripZeros) noexcept {
  RealText t;
  if (putNonFinite(t, value)) {
    padLeft(t, width);
    return t;
  }
  // 1. The exponent of the value shown with 11 significant digits.
  Digits r = decimalDigits(value);
  roundDigits(r, kMaxSignificantDigits);
  const int e = r.exponent;

  // 2. The kind actually used.
  int decimals = format.decimals;
  bool natural = format.kind == RealKind::Natural;
  if (natural && e >= 9) {
    natural = false;
    decimals = 9;
  } else if (format.kind == RealKind::Auto) {
    natural = -1 <= e && e <= decimals;
    if (natural && e > 0) decimals = decimals - e < 0 ? 0 : decimals - e;
  }

  if (natural) {
    // 3. Natural: never more than nine digits before and after the point together.
    if (e + decimals >= 9) decimals = 9 - e;
    t = fixedToText(value, 20, decimals);
  } else {
    // 4. Scientific, then its text is tidied.
    t = scientificToText(value, decimals + 1);
    int at = find(t, "E");
    if (at >= 0) t.chars[index(at)] = 'e';
    while ((at = find(t, "+")) >= 0) erase(t, at);
    while ((at = find(t, "e0")) >= 0) erase(t, at + 1);
    while ((at = find(t, "e-0")) >= 0) erase(t, at + 2);
    if (t.length > 0 && t.chars[index(t.length - 1)] == 'e') --t.length;
    if (stripZeros)
      while ((at = find(t, "0e", 1)) >= 0) erase(t, at);
  }

  // 5. Trailing zeros of a plain fraction.
  if (stripZeros && find(t, "e") < 0 && find(t, ".") >= 0)
    while (t.length > 0 && t.chars[index(t.length - 1)] == '0') --t.length;
  // 6. Leading blanks.
  while (t.length > 0 && t.chars[0] == ' ') erase(t, 0);
  // 7. A point with nothing after it.
  if (t.length > 0 && t.chars[index(t.length - 1)] == '.') --t.length;
  int at = find(t, ".e");
  if (at >= 0) erase(t, at);
  // 8. Right-aligned in the width.
  padLeft(t, width);
  return t;
}

std::string formatReal(Real value, int width, RealFormat format, bool stripZeros) {
  return formatRealText(value, width, format, stripZeros).str();
}

std::string shownNumber(Real value, RealFormat format) {
  return formatReal(value, 0, format, true);
}

std::string panelNumber(Real value, RealFormat format) {
  std::string text = shownNumber(value, format);
  if (text.size() > kMaxPanelNumber) text.resize(kMaxPanelNumber);
  return text;
}

int convertReal(std::string_view text, Real& value) noexcept {
  value = 0;
  const int n = static_cast<int>(text.size());
  auto at = [&](int i) { return i < n ? text[index(i)] : '\0'; };
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  auto fail = [&](int i) { return i + 1; };  // 1-based position of character i

  int i = 0;
  while (at(i) == ' ' && i < n) ++i;
  bool negative = false;
  if (i < n && (at(i) == '+' || at(i) == '-' || at(i) == ' ')) negative = text[index(i++)] == '-';
  const int numberStart = i;
  if (!isDigit(at(i))) return fail(i);
  // Power of ten of the first non-zero digit, to tell overflow from underflow.
  int firstNonZero = 0;
  bool seenNonZero = false;
  int integerDigits = 0;
  while (isDigit(at(i))) {
    if (!seenNonZero && at(i) != '0') {
      seenNonZero = true;
      firstNonZero = integerDigits;
    }
    ++integerDigits;
    ++i;
  }
  int magnitude = seenNonZero ? integerDigits - 1 - firstNonZero : 0;
  if (at(i) == '.' && i < n) {
    ++i;
    if (!isDigit(at(i))) return fail(i);
    int place = -1;
    while (isDigit(at(i))) {
      if (!seenNonZero && at(i) != '0') {
        seenNonZero = true;
        magnitude = place;
      }
      --place;
      ++i;
    }
  }
  int exponent = 0;
  if ((at(i) == 'E' || at(i) == 'e') && i < n) {
    ++i;
    bool negativeExponent = false;
    if ((at(i) == '+' || at(i) == '-') && i < n) negativeExponent = text[index(i++)] == '-';
    if (!isDigit(at(i))) return fail(i);
    while (isDigit(at(i))) {
      exponent = exponent * 10 + (at(i) - '0');
      if (exponent > 63) return fail(i);
      ++i;
    }
    if (negativeExponent) exponent = -exponent;
  }
  if (i < n) return fail(i);
  if (!seenNonZero) return 0;  // zero, however written

  // The text is well formed; a value beyond the range is refused at its last character, one
  // below the range is taken as 0 (as the number type itself would hold it).
  const int lastPosition = n;
  if (magnitude + exponent > 39) return lastPosition;
  if (magnitude + exponent < -40) return 0;
  Real v = 0;
  auto res =
      std::from_chars(text.data() + numberStart, text.data() + n, v, std::chars_format::general);
  if (res.ec != std::errc{} || res.ptr != text.data() + n) {
    // Only a value out of the binary format's range gets here; the magnitude tells which way.
    if (magnitude + exponent > 0) return lastPosition;
    return 0;
  }
  if (v > kRealMax) return lastPosition;
  if (v < kRealMin) v = 0;
  value = negative ? -v : v;
  return 0;
}

void textToReal(std::string_view text, Real& value, int& errorPosition) noexcept {
  value = 0;
  if (text.size() > index(kMaxText)) {  // longer than any text field holds
    errorPosition = kMaxText + 1;
    return;
  }
  // The repairs below add at most two characters.
  char buf[kMaxText + 3];
  std::size_t n = text.size();
  std::memcpy(buf, text.data(), n);
  auto insertAt = [&](std::size_t at, char c) {
    std::memmove(buf + at + 1, buf + at, n - at);
    buf[at] = c;
    ++n;
  };
  if (n > 0 && buf[0] == '_') {
    std::memmove(buf, buf + 1, n - 1);
    --n;
  }
  if (n > 0 && buf[n - 1] == '.') --n;
  if (n > 0 && buf[0] == '.')
    insertAt(0, '0');
  else if (n > 1 && buf[0] == '-' && buf[1] == '.')
    insertAt(1, '0');
  auto dotE = std::string_view(buf, n).find(".e");
  if (dotE != std::string_view::npos) insertAt(dotE + 1, '0');
  errorPosition = convertReal(std::string_view(buf, n), value);
}

void textToInt(std::string_view text, std::int32_t& value, int& errorPosition) noexcept {
  value = 0;
  const int n = static_cast<int>(text.size());
  auto at = [&](int i) { return i < n ? text[index(i)] : '\0'; };
  int i = 0;
  while (i < n && at(i) == ' ') ++i;
  bool negative = false;
  if (i < n && (at(i) == '+' || at(i) == '-')) negative = at(i++) == '-';
  bool hex = false;
  if (i < n && at(i) == '$') {
    hex = true;
    ++i;
  }
  auto digitValue = [&](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // Decimal texts must fit a signed 32-bit integer; hexadecimal ones any 32-bit pattern.
  const std::int64_t limit = hex ? 0xFFFFFFFFLL : (negative ? 2147483648LL : 2147483647LL);
  std::int64_t magnitude = 0;
  if (i >= n || digitValue(at(i)) < 0) {
    errorPosition = i + 1;
    return;
  }
  for (; i < n; ++i) {
    int d = digitValue(at(i));
    if (d < 0) {
      errorPosition = i + 1;
      return;
    }
    magnitude = magnitude * (hex ? 16 : 10) + d;
    if (magnitude > limit) {
      errorPosition = i + 1;
      return;
    }
  }
  auto bits = static_cast<std::uint32_t>(magnitude);
  if (negative) bits = ~bits + 1u;
  value = static_cast<std::int32_t>(bits);
  errorPosition = 0;
}

}  // namespace vexa::core
