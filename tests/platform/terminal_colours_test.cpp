// Choosing the colour setup from the environment and the terminal description.
#include "platform/terminal_colours.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/environment.h"
#include "tests/support/temp_tree.h"

namespace vexa::platform {
namespace {

TEST(TerminalColours, ChoiceFromTheEnvironment) {
  struct Case {
    const char* name;
    const char* term;
    const char* colorTerm;
    const char* noColor;
    const char* forced;
    // -1 means no description was found, 0 a description without colours. The two differ:
    // "someterm" with -1 is given 16 colours, "vt220" with 0 is mono.
    int terminfo;
    ColourMode mode;
    // What the terminal offers, not what the mode uses: xterm-256color counts 256 but runs in
    // Ansi16, and Ansi256 comes only when forced.
    int count;
  };
  // A recognised forced value beats NO_COLOR, and a non-empty NO_COLOR beats COLORTERM. Without
  // TERM the result is mono, although a named terminal with no description gets 16.
  const Case cases[] = {
      {"xterm", "xterm", nullptr, nullptr, nullptr, 8, ColourMode::Ansi16, 16},
      {"tmux", "screen", nullptr, nullptr, nullptr, 8, ColourMode::Ansi16, 16},
      {"256 colours reported, 16 used", "xterm-256color", nullptr, nullptr, nullptr, 256,
       ColourMode::Ansi16, 256},
      {"256 by name without a description", "foo-256color", nullptr, nullptr, nullptr, -1,
       ColourMode::Ansi16, 256},
      {"no description: assume 16", "someterm", nullptr, nullptr, nullptr, -1, ColourMode::Ansi16,
       16},
      {"true colour", "xterm-256color", "truecolor", nullptr, nullptr, 256, ColourMode::TrueColour,
       1 << 24},
      {"24bit", "xterm", "24bit", nullptr, nullptr, 8, ColourMode::TrueColour, 1 << 24},
      {"Linux console", "linux", nullptr, nullptr, nullptr, 8, ColourMode::Linux, 16},
      {"NO_COLOR", "xterm-256color", "truecolor", "1", nullptr, 256, ColourMode::Mono, 2},
      {"NO_COLOR empty is not set", "xterm", nullptr, "", nullptr, 8, ColourMode::Ansi16, 16},
      {"dumb", "dumb", nullptr, nullptr, nullptr, 0, ColourMode::Mono, 2},
      {"TERM unset", nullptr, nullptr, nullptr, nullptr, -1, ColourMode::Mono, 2},
      {"described without colours", "vt220", nullptr, nullptr, nullptr, 0, ColourMode::Mono, 2},
      {"forced 256", "xterm", nullptr, nullptr, "256", 8, ColourMode::Ansi256, 256},
      {"forced over NO_COLOR", "xterm", nullptr, "1", "16", 8, ColourMode::Ansi16, 16},
      {"forced mono", "xterm", "truecolor", nullptr, "2", 8, ColourMode::Mono, 2},
      {"unknown forced value ignored", "xterm", nullptr, nullptr, "lots", 8, ColourMode::Ansi16,
       16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ColourSetup s = chooseColours(c.term, c.colorTerm, c.noColor, c.forced, c.terminfo);
    EXPECT_EQ(s.mode, c.mode);
    EXPECT_EQ(s.count, c.count);
  }
}

// A compiled terminal description with `numbers` numeric capabilities, colours last.
std::vector<char> description(bool wide, int numbers, int colours) {
  std::vector<char> d;
  // Low byte first, as the format stores its numbers; -1 becomes FF FF, the mark of an absent
  // capability.
  auto put16 = [&d](int v) {
    d.push_back(static_cast<char>(v & 0xFF));
    d.push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  const std::string names = "vexa-test|a test terminal";
  // The magic number tells the reader the width of the numbers: 01036 for 32 bits, 0432 for 16.
  put16(wide ? 01036 : 0432);
  // The length counts the terminating NUL.
  put16(static_cast<int>(names.size() + 1));
  put16(2);  // booleans: with the names an odd length, so a pad byte follows
  put16(numbers);
  // No string offsets and no string table: the description ends after its numbers.
  put16(0);
  put16(0);
  d.insert(d.end(), names.begin(), names.end());
  d.push_back('\0');
  d.push_back(1);
  d.push_back(0);
  // The numbers must start at an even offset. The header is twelve bytes, so it does not change
  // whether a pad is needed.
  if (d.size() % 2) d.push_back(0);
  for (int i = 0; i < numbers; ++i) {
    // Colours are number 13, counted from 0, so a description needs at least 14 numbers to hold
    // them.
    const int v = i == 13 ? colours : -1;
    put16(v);
    // The upper half follows the lower: 1 << 24 is stored as 00 00 00 01.
    if (wide) put16(v >> 16);
  }
  return d;
}

TEST(TerminalColours, ReadsTheColoursOfADescription) {
  const testing::TempTree dir;
  testing::Environment env;
  // Points the lookup at the temporary tree, where each case below writes its description over the
  // last.
  env.set("TERMINFO", dir.path().c_str());
  struct Case {
    const char* name;
    bool wide;
    int numbers;
    int colours;
    int expected;
  };
  // Colours marked absent and a list too short to reach them both read as 0, not -1, because the
  // description itself was found.
  const Case cases[] = {
      {"classic format", false, 15, 8, 8},
      {"32-bit numbers", true, 15, 1 << 24, 1 << 24},
      {"colours absent", false, 15, -1, 0},
      {"too few numbers", false, 5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<char> bytes = description(c.wide, c.numbers, c.colours);
    // Descriptions lie in a directory named after the first letter of the terminal, hence "v/".
    dir.file("v/vexa-test", std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(terminfoColours("vexa-test"), c.expected);
  }
  EXPECT_EQ(terminfoColours("vexa-no-such-terminal"), -1);
  // A name that holds a path gets the same answer as an unknown terminal.
  EXPECT_EQ(terminfoColours("../v/vexa-test"), -1);
}

}  // namespace
}  // namespace vexa::platform
