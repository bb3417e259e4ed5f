// Reading compiled terminal descriptions: booleans, numbers and strings by index, in both
// formats, and descriptions that are cut short or are not one.
#include "platform/terminfo.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vexa::platform {
namespace {

constexpr int kAutoMargins = 1;  // boolean am

struct Capabilities {
  int booleans = 0;  // how many, all false but those in `set`
  std::vector<int> set;
  std::map<int, long> numbers;  // the rest of 0..numberCount-1 absent
  int numberCount = 0;
  std::map<int, std::string> strings;
  int stringCount = 0;
  bool wide = false;
};

// The compiled form: header, names, booleans, a pad to an even byte, numbers, string offsets
// and the string table.
std::string compiled(const Capabilities& caps) {
  std::string d;
  auto put16 = [&d](long v) {
    d += static_cast<char>(v & 0xFF);
    d += static_cast<char>((v >> 8) & 0xFF);
  };
  std::string table;
  std::vector<long> offsets;
  for (int i = 0; i < caps.stringCount; ++i) {
    const auto it = caps.strings.find(i);
    if (it == caps.strings.end()) {
      offsets.push_back(-1);
      continue;
    }
    offsets.push_back(static_cast<long>(table.size()));
    table += it->second;
    table += '\0';
  }
  const std::string names = "vexa-test|a test terminal";  // odd with its NUL: padded
  put16(caps.wide ? 01036 : 0432);
  put16(static_cast<long>(names.size() + 1));
  put16(caps.booleans);
  put16(caps.numberCount);
  put16(caps.stringCount);
  put16(static_cast<long>(table.size()));
  d += names;
  d += '\0';
  for (int i = 0; i < caps.booleans; ++i) {
    bool on = false;
    for (int s : caps.set) on = on || s == i;
    d += static_cast<char>(on ? 1 : 0);
  }
  if (d.size() % 2) d += '\0';
  for (int i = 0; i < caps.numberCount; ++i) {
    const auto it = caps.numbers.find(i);
    const long v = it == caps.numbers.end() ? -1 : it->second;
    put16(v);
    if (caps.wide) put16(v >> 16);
  }
  for (long offset : offsets) put16(offset);
  return d + table;
}

TEST(Terminfo, ReadsBooleansNumbersAndStrings) {
  for (bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "32-bit numbers" : "classic format");
    Capabilities caps;
    caps.booleans = 30;
    caps.set = {kAutoMargins, 28};
    caps.numberCount = 15;
    caps.numbers = {{terminfo::kMaxColors, wide ? 1 << 24 : 256}, {0, 80}};
    caps.stringCount = 120;
    caps.strings = {{terminfo::kChangeScrollRegion, "\x1b[%i%p1%d;%p2%dr"},
                    {terminfo::kParmIndex, "\x1b[%p1%dS"},
                    {5, ""}};
    caps.wide = wide;
    const auto d = parseTerminalDescription(compiled(caps));
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->flag(kAutoMargins));
    EXPECT_TRUE(d->flag(28));
    EXPECT_FALSE(d->flag(2));
    EXPECT_FALSE(d->flag(400));
    EXPECT_EQ(d->number(terminfo::kMaxColors), wide ? 1 << 24 : 256);
    EXPECT_EQ(d->number(0), 80);
    EXPECT_EQ(d->number(1), -1);
    EXPECT_EQ(d->number(15), -1);
    ASSERT_NE(d->string(terminfo::kChangeScrollRegion), nullptr);
    EXPECT_EQ(*d->string(terminfo::kChangeScrollRegion), "\x1b[%i%p1%d;%p2%dr");
    EXPECT_EQ(*d->string(terminfo::kParmIndex), "\x1b[%p1%dS");
    ASSERT_NE(d->string(5), nullptr);
    EXPECT_EQ(*d->string(5), "");
    EXPECT_EQ(d->string(terminfo::kParmReverseIndex), nullptr);
    EXPECT_EQ(d->string(200), nullptr);
  }
}

TEST(Terminfo, CutShortOrNotADescription) {
  Capabilities caps;
  caps.booleans = 30;
  caps.set = {28};
  caps.numberCount = 15;
  caps.numbers = {{terminfo::kMaxColors, 8}};
  caps.stringCount = 4;
  caps.strings = {{terminfo::kChangeScrollRegion, "\x1b[%i%p1%d;%p2%dr"}};
  const std::string whole = compiled(caps);
  // Cut inside the string table: the string without its end is not taken; the rest stays.
  const auto cut = parseTerminalDescription(whole.substr(0, whole.size() - 3));
  ASSERT_TRUE(cut);
  EXPECT_TRUE(cut->flag(28));
  EXPECT_EQ(cut->number(terminfo::kMaxColors), 8);
  EXPECT_EQ(cut->string(terminfo::kChangeScrollRegion), nullptr);
  // Cut inside the booleans: what is there is read.
  const auto early = parseTerminalDescription(whole.substr(0, 12 + 26 + 10));
  ASSERT_TRUE(early);
  EXPECT_FALSE(early->flag(28));
  EXPECT_EQ(early->number(terminfo::kMaxColors), -1);

  std::string wrongMagic = whole;
  wrongMagic[0] = 'x';
  EXPECT_FALSE(parseTerminalDescription(wrongMagic));
  EXPECT_FALSE(parseTerminalDescription(whole.substr(0, 11)));
  EXPECT_FALSE(parseTerminalDescription(""));
}

}  // namespace
}  // namespace vexa::platform
