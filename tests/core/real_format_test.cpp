// Number formatting and parsing: the display kinds, the two conversions they rest on, and the
// conversions of typed text.
#include "core/real_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

namespace vexa::core {
namespace {

constexpr RealFormat natural(int decimals) {
  return {RealKind::Natural, static_cast<std::int16_t>(decimals)};
}
constexpr RealFormat scientific(int decimals) {
  return {RealKind::Scientific, static_cast<std::int16_t>(decimals)};
}
constexpr RealFormat automatic(int decimals) {
  return {RealKind::Auto, static_cast<std::int16_t>(decimals)};
}

struct KindsRow {
  Real value;
  const char* natural;
  const char* scientific;
  const char* automatic;
};

// Decimals 4, zeros stripped, no width.
constexpr KindsRow kStripped[] = {
    {123.456, "123.456", "1.2346e2", "123.46"},
    {0.5, "0.5", "5e-1", "0.5"},
    {0.05, "0.05", "5e-2", "5e-2"},
    {0, "0", "0", "0"},
    {1.5, "1.5", "1.5", "1.5"},
    {12345, "12345", "1.2345e4", "12345"},
    {123456, "123456", "1.2346e5", "1.2346e5"},
    {12345678.9, "12345678.9", "1.2346e7", "1.2346e7"},
    {1234567890, "1.23456789e9", "1.2346e9", "1.2346e9"},
    {0.0000123, "0", "1.23e-5", "1.23e-5"},
    {-2.5, "-2.5", "-2.5", "-2.5"},
};

TEST(FormatReal, ThreeKindsWithZerosStripped) {
  for (const auto& row : kStripped) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(formatReal(row.value, 0, natural(4), true), row.natural);
    EXPECT_EQ(formatReal(row.value, 0, scientific(4), true), row.scientific);
    EXPECT_EQ(formatReal(row.value, 0, automatic(4), true), row.automatic);
  }
}

TEST(FormatReal, ZerosKept) {
  struct Row {
    Real value;
    const char* natural;
    const char* scientific;
  };
  constexpr Row rows[] = {
      {123.456, "123.4560", "1.2346e2"}, {0.5, "0.5000", "5.0000e-1"},
      {0.05, "0.0500", "5.0000e-2"},     {0, "0.0000", "0.0000"},
      {1.5, "1.5000", "1.5000"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(formatReal(row.value, 0, natural(4), false), row.natural);
    EXPECT_EQ(formatReal(row.value, 0, scientific(4), false), row.scientific);
  }
}

TEST(FormatReal, EdgeCases) {
  // Natural: the decimals shrink so that at most nine digits show; from e9 on it is scientific.
  EXPECT_EQ(formatReal(999999999, 0, natural(4), true), "999999999");
  EXPECT_EQ(formatReal(1000000000, 0, natural(4), true), "1e9");
  // Auto with no decimals: half up; scientific keeps one decimal at least.
  EXPECT_EQ(formatReal(5.5, 0, automatic(0), true), "6");
  EXPECT_EQ(formatReal(12, 0, automatic(0), true), "1.2e1");
  EXPECT_EQ(formatReal(123.456, 10, automatic(4), true), "    123.46");
  EXPECT_EQ(formatReal(1e10, 0, scientific(4), false), "1.0000e10");
  EXPECT_EQ(formatReal(1e-10, 0, scientific(4), false), "1.0000e-10");
  // Rounding that carries into a new leading digit.
  EXPECT_EQ(formatReal(9.99996, 0, scientific(4), true), "1e1");
  EXPECT_EQ(formatReal(99999.5, 0, automatic(4), true), "100000");
  // Width never cuts.
  EXPECT_EQ(formatReal(-123.456, 3, natural(2), true), "-123.46");
  // The extremes of the range, and values that no real holds.
  EXPECT_EQ(formatReal(kRealMax, 0, automatic(4), true), "1.7014e38");
  EXPECT_EQ(formatReal(-kRealMin, 0, scientific(10), true), "-2.9387358771e-39");
  EXPECT_EQ(formatReal(-0.0, 0, natural(4), true), "0");
  EXPECT_EQ(formatReal(INFINITY, 5, automatic(4), true), "  Inf");
  EXPECT_EQ(formatReal(NAN, 0, automatic(4), true), "NaN");
}

TEST(FormatReal, HalfUpOnTheDecimalsAsTyped) {
  // Values typed with few digits round as their decimal text reads, not as their binary value.
  EXPECT_EQ(formatReal(2.675, 0, natural(2), true), "2.68");
  EXPECT_EQ(formatReal(1.005, 0, natural(2), true), "1.01");
  EXPECT_EQ(formatReal(0.125, 0, natural(2), true), "0.13");
  EXPECT_EQ(formatReal(-0.125, 0, natural(2), true), "-0.13");
  EXPECT_EQ(formatReal(0.00005, 0, natural(4), true), "0.0001");
  EXPECT_EQ(formatReal(0.00004999, 0, natural(4), true), "0");
}

TEST(FixedConversion, DigitsDecimalsAndWidth) {
  EXPECT_EQ(fixedToText(3.14159, 8, 3).str(), "   3.142");
  EXPECT_EQ(fixedToText(0.25, 0, 0).str(), "0");  // 0.25 rounds to 0 without decimals
  EXPECT_EQ(fixedToText(0.5, 0, 0).str(), "1");
  EXPECT_EQ(fixedToText(-0.75, 0, 1).str(), "-0.8");
  EXPECT_EQ(fixedToText(1, 0, 20).str(), "1.00000000000");  // decimals above 11 are 11
  // Never more than 11 significant digits; later positions read 0.
  EXPECT_EQ(fixedToText(123456789012345.0, 0, 2).str(), "123456789010000.00");
  EXPECT_EQ(fixedToText(0.123456789012345, 0, 14).str(), "0.12345678901");
  EXPECT_EQ(fixedToText(1.23456789012, 0, 11).str(), "1.23456789010");
}

TEST(ScientificConversion, LayoutAndDigitLimits) {
  EXPECT_EQ(scientificToText(1, 11).str(), " 1.0000000000E+00");
  EXPECT_EQ(scientificToText(1, 11).length, 17);
  EXPECT_EQ(scientificToText(-0.000123456, 3).str(), "-1.23E-04");
  EXPECT_EQ(scientificToText(5, 1).str(), " 5.0E+00");                  // at least 2 digits
  EXPECT_EQ(scientificToText(2.0 / 3, 20).str(), " 6.6666666667E-01");  // at most 11
  EXPECT_EQ(scientificToText(0, 4).str(), " 0.000E+00");
  EXPECT_EQ(scientificToText(1e300, 2).str(), " 1.0E+300");
}

TEST(ScientificConversion, DecimalsOfUpTo15DigitsRoundAsTheirText) {
  // A decimal of at most 15 digits comes back from its real as written, so the 11 digits shown
  // follow from its text alone, rounded half up on the twelfth.
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    const int length = 1 + static_cast<int>(random() % 15);
    std::string digits(1, static_cast<char>('1' + random() % 9));
    while (static_cast<int>(digits.size()) < length)
      digits += static_cast<char>('0' + random() % 10);
    const int exponent = static_cast<int>(random() % 601) - 300;
    const std::string text =
        digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(exponent);
    const Real value = std::strtod(text.c_str(), nullptr);

    digits.resize(15, '0');
    std::string shown = digits.substr(0, 11);
    int shownExponent = exponent;
    if (digits[11] >= '5') {
      int k = 10;
      while (k >= 0 && shown[static_cast<std::size_t>(k)] == '9')
        shown[static_cast<std::size_t>(k--)] = '0';
      if (k >= 0) {
        ++shown[static_cast<std::size_t>(k)];
      } else {
        shown = "1" + shown.substr(0, 10);
        ++shownExponent;
      }
    }
    const int e = shownExponent < 0 ? -shownExponent : shownExponent;
    const std::string expected = " " + shown.substr(0, 1) + "." + shown.substr(1) + "E" +
                                 (shownExponent < 0 ? "-" : "+") + (e < 10 ? "0" : "") +
                                 std::to_string(e);
    ASSERT_EQ(scientificToText(value, 11).str(), expected) << text;
  }
}

TEST(TextToReal, RepairsAndConversions) {
  struct Row {
    const char* text;
    Real value;
  };
  constexpr Row rows[] = {
      {".5", 0.5},
      {"-.5", -0.5},
      {"7.", 7},
      {"1.e3", 1000},
      {"_12", 12},
      {"  +3", 3},
      {"-2.5E-3", -2.5e-3},
      {"1e-63", 0},
      {"0e0", 0},
      {"1.7e38", 1.7e38},
      {"1e-40", 0},
      {"2.9e-39", 0},
      {"3e-39", 3e-39},
      {"0.000000000000000000000000000000000000000000000001", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    Real v = -1;
    int pos = -1;
    textToReal(row.text, v, pos);
    EXPECT_EQ(pos, 0);
    EXPECT_DOUBLE_EQ(v, row.value);
  }
}

TEST(TextToReal, ErrorsGiveZeroAndThePosition) {
  struct Row {
    const char* text;
    int position;  // in the repaired text
  };
  constexpr Row rows[] = {
      {"1.E3", 3},  // only ".e" is repaired
      {"1e64", 4},  // the exponent digit that leaves -63..63
      {"1e-64", 5},
      {"-", 2},  // one past the end
      {"", 1},
      {".", 1},
      {"12a", 3},
      {"1.5.2", 4},
      {"1e", 3},
      {"1 ", 2},
      {"2e38", 4},  // beyond the largest real: refused at its last
                    // character
      {"1e63", 4},
      {"--1", 2},
      {"1,5", 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    Real v = -1;
    int pos = -1;
    textToReal(row.text, v, pos);
    EXPECT_EQ(pos, row.position);
    EXPECT_EQ(v, 0);
  }
}

TEST(TextToInt, DecimalHexAndErrors) {
  struct Row {
    const char* text;
    std::int32_t value;
    int position;
  };
  constexpr Row rows[] = {
      {"42", 42, 0},
      {"  -17", -17, 0},
      {"+5", 5, 0},
      {"$ff", 255, 0},
      {"-$10", -16, 0},
      {"$FFFFFFFF", -1, 0},
      {"2147483647", 2147483647, 0},
      {"-2147483648", INT32_MIN, 0},
      {"2147483648", 0, 10},
      {"$100000000", 0, 10},
      {"12x", 0, 3},
      {"12 ", 0, 3},
      {"", 0, 1},
      {"-", 0, 2},
      {"$", 0, 2},
      {"1.5", 0, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    std::int32_t v = -99;
    int pos = -1;
    textToInt(row.text, v, pos);
    EXPECT_EQ(pos, row.position);
    EXPECT_EQ(v, row.value);
  }
}

}  // namespace
}  // namespace vexa::core
