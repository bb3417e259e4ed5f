// Number formatting and parsing. Every shown digit comes from one decimal expansion of the value
// (see decimalDigits), rounded half up on the digit after the last one kept.
#include "core/real_format.h"

#include <algorithm>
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

// The digits of a to_chars text "d.ddde+XX" (or "de+XX") into digits, with the exponent.
int readScientific(const char* p, const char* end, char* digits, int& exponent) noexcept {
  int count = 0;
  digits[count++] = *p++;
  if (*p == '.')
    for (++p; *p != 'e'; ++p) digits[count++] = *p;
  ++p;  // 'e'
  const bool negativeExponent = *p++ == '-';
  int e = 0;
  while (p < end) e = e * 10 + (*p++ - '0');
  exponent = negativeExponent ? -e : e;
  return count;
}

// Rounds 16 or 17 digits to 15 as the value itself would round, when that is certain: the
// decimal the digits are lies within half a unit of the real's last binary place of the real,
// which is less than 12 units of the 17th digit, so unless the 16th and 17th digits lie that
// close to 50 both fall on the same side of the halfway point. False when they do.
bool roundShortestTo15(char* digits, int count, int& exponent) noexcept {
  const int tail = (digits[15] - '0') * 10 + (count > 16 ? digits[16] - '0' : 0);
  if (tail > 50 - 12 && tail < 50 + 12) return false;
  if (tail < 50) return true;
  int i = 14;
  while (i >= 0 && digits[i] == '9') digits[i--] = '0';
  if (i >= 0) {
    ++digits[i];
  } else {
    digits[0] = '1';
    ++exponent;
  }
  return true;
}

Digits decimalDigits(Real value) noexcept {
  Digits r;
  r.d.fill('0');
  r.negative = value < 0;
  if (value == 0) return r;
  r.zero = false;
  // to_chars is exact and independent of the locale. Its shortest form first, which is quick:
  // for a normal real it lies within half the real's last binary place of it, much closer than
  // 15-digit decimals lie together, so when it has at most 15 digits it is the real correctly
  // rounded to 15 digits, and when it has more it rounds to them as the real does but near a
  // halfway point. Otherwise (and there) the 15 digits are asked for.
  const Real magnitude = std::fabs(value);
  char buf[48];
  char digits[24];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  int count = readScientific(buf, res.ptr, digits, r.exponent);
  bool done = std::isnormal(magnitude);
  if (done && count > kSourceDigits) {
    done = roundShortestTo15(digits, count, r.exponent);
    count = kSourceDigits;
  }
  if (!done) {
    res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific,
                        kSourceDigits - 1);
    count = readScientific(buf, res.ptr, digits, r.exponent);
  }
  std::copy_n(digits, count, r.d.begin());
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

// fixedToText and scientificToText of a finite value whose expansion is r.
RealText fixedDigits(Digits r, int width, int decimals) noexcept {
  RealText t;
  int d = clampInt(decimals, 0, kMaxSignificantDigits);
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
  padLeft(t, width);
  return t;
}

RealText scientificDigits(Digits r, int digits) noexcept {
  RealText t;
  int n = clampInt(digits, 2, kMaxSignificantDigits);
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

}  // namespace

RealText fixedToText(Real value, int width, int decimals) noexcept {
  RealText t;
  if (putNonFinite(t, value)) {
    padLeft(t, width);
    return t;
  }
  return fixedDigits(decimalDigits(value), width, decimals);
}

RealText scientificToText(Real value, int digits) noexcept {
  RealText t;
  if (putNonFinite(t, value)) return t;
  return scientificDigits(decimalDigits(value), digits);
}

RealText formatRealText(Real value, int width, RealFormat format, bool stripZeros) noexcept {
  RealText t;
  if (putNonFinite(t, value)) {
    padLeft(t, width);
    return t;
  }
  // 1. The exponent of the value shown with 11 significant digits.
  const Digits expansion = decimalDigits(value);
  Digits r = expansion;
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
    t = fixedDigits(expansion, 0, decimals);
    // 4. The fraction's zeros at its end, and a point with nothing after it.
    const auto last = [&t] { return t.chars[index(t.length - 1)]; };
    if (stripZeros && find(t, ".") >= 0)
      while (t.length > 0 && last() == '0') --t.length;
    if (t.length > 0 && last() == '.') --t.length;
  } else {
    // 5. Scientific as "[-]d[.ddd][e[-]x]": the exponent without '+' or leading zeros and left
    // out when it is 0, the point left out when no digit follows it, and with stripZeros no
    // zeros at the end of the digits.
    Digits m = expansion;
    const int n = clampInt(decimals + 1, 2, kMaxSignificantDigits);
    roundDigits(m, n);
    if (m.negative) put(t, '-');
    put(t, m.d[0]);
    int last = n - 1;
    if (stripZeros)
      while (last > 0 && m.d[index(last)] == '0') --last;
    if (last > 0) {
      put(t, '.');
      for (int i = 1; i <= last; ++i) put(t, m.d[index(i)]);
    }
    if (m.exponent != 0) {
      put(t, 'e');
      if (m.exponent < 0) put(t, '-');
      const int x = m.exponent < 0 ? -m.exponent : m.exponent;
      if (x >= 100) put(t, static_cast<char>('0' + x / 100));
      if (x >= 10) put(t, static_cast<char>('0' + x / 10 % 10));
      put(t, static_cast<char>('0' + x % 10));
    }
  }
  // 6. Right-aligned in the width.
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
