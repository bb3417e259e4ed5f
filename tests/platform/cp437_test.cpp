// The code page table: the glyphs that stand in for control bytes, and the way back; the
// UTF-8 encoder behind it.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/utf8.h"

namespace vexa::platform {
namespace {

TEST(Cp437, SpecialEntries) {
  struct Case {
    std::uint8_t byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0x00, " "},      {0x01, "\u263A"}, {0x07, "\u2022"}, {0x08, "\u25D8"}, {0x0A, "\u25D9"},
      {0x0D, "\u266A"}, {0x1B, "\u2190"}, {0x1F, "\u25BC"}, {0x20, " "},      {0x41, "A"},
      {0x7E, "~"},      {0x7F, "\u2302"}, {0x80, "\u00C7"}, {0x9E, "\u20A7"}, {0xB0, "\u2591"},
      {0xB3, "\u2502"}, {0xC9, "\u2554"}, {0xDB, "\u2588"}, {0xE1, "\u00DF"}, {0xE6, "\u00B5"},
      {0xFA, "\u00B7"}, {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) {
    // The cast makes the trace show a number; std::uint8_t would be printed as a character.
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(cp437ToUtf8(c.byte), c.utf8);
  }
}

TEST(Utf8, EachLengthAtItsBounds) {
  struct Case {
    char32_t code;
    std::string_view utf8;
  };
  // Neighbouring rows sit on either side of a length change: 0x7F takes one byte and 0x80 two,
  // 0x7FF two and 0x800 three, 0xFFFF three and 0x10000 four.
  const Case cases[] = {
      {0x41, "A"},
      {0x7F, "\x7f"},
      {0x80, "\xc2\x80"},
      {0x7FF, "\xdf\xbf"},
      {0x800, "\xe0\xa0\x80"},
      {0xFFFF, "\xef\xbf\xbf"},
      {0x10000, "\xf0\x90\x80\x80"},
      {0x1FB00, "\xf0\x9f\xac\x80"},  // the first sextant
      {0x10FFFF, "\xf4\x8f\xbf\xbf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    EXPECT_EQ(encodeUtf8(c.code).view(), c.utf8);
  }
}

TEST(Cp437, NoByteIsShownAsAControlCharacter) {
  std::set<char32_t> upper;
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const std::string_view s = cp437ToUtf8(static_cast<std::uint8_t>(b));
    ASSERT_FALSE(s.empty());
    // The first byte is enough to rule out ASCII controls: they are single bytes in UTF-8, while a
    // longer sequence starts at 0xC2 or above.
    EXPECT_GE(static_cast<unsigned char>(s[0]), 0x20u);
    EXPECT_NE(static_cast<unsigned char>(s[0]), 0x7Fu);
    if (b >= 0x80) upper.insert(cp437ToUnicode(static_cast<std::uint8_t>(b)));
  }
  EXPECT_EQ(upper.size(), 128u);  // the upper half is one to one, so input can map back
}

TEST(Cp437, TypedCharactersMapBack) {
  // The round trip starts at 0x80 because glyphs standing in for low bytes do not map back: 0x01
  // shows U+263A, yet U+263A gives -1 below.
  for (int b = 0x80; b < 256; ++b) {
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<std::uint8_t>(b))), b);
  }
  struct Case {
    char32_t code;
    int byte;
  };
  // Several characters may share a byte: beta gives 0xE1, which itself shows as U+00DF, and U+03BC
  // gives 0xE6, shown as U+00B5. Control codes and characters with no byte to type give -1.
  const Case cases[] = {
      {U'a', 'a'},     {U' ', ' '},     {U'\u03B2', 0xE1}, {U'\u03BC', 0xE6}, {U'\u2126', 0xEA},
      {U'\u263A', -1}, {U'\u2302', -1}, {U'\u20AC', -1},   {0x1B, -1},        {0x7F, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.code));
    EXPECT_EQ(unicodeToCp437(c.code), c.byte);
  }
}

}  // namespace
}  // namespace vexa::platform
