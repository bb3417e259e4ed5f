// The character set from VEXA_CHARSET and the locale.
#include "platform/terminal_charset.h"

#include "tests/support/environment.h"

#include <gtest/gtest.h>

#include <string>

namespace vexa::platform {
namespace {

using testing::Environment;

// A forced value that is recognised wins, then the codeset decides, and the locale name serves
// where there is no codeset.
TEST(TerminalCharset, ForcedThenCodesetThenLocaleName) {
  struct Case {
    const char* forced;
    const char* codeset;
    const char* name;
    Charset expected;
  };
  const Case cases[] = {
      {nullptr, "UTF-8", "C.UTF-8", Charset::Utf8},
      {nullptr, "ANSI_X3.4-1968", "C", Charset::Ascii},
      {nullptr, "ISO-8859-1", "de_DE", Charset::Ascii},
      {nullptr, "utf8", nullptr, Charset::Utf8},
      // a locale the host does not have: its name decides
      {nullptr, nullptr, "en_US.UTF-8", Charset::Utf8},
      {nullptr, nullptr, "de_DE.utf8", Charset::Utf8},
      {nullptr, nullptr, "de_DE.ISO-8859-1", Charset::Ascii},
      {nullptr, nullptr, nullptr, Charset::Ascii},
      {"ascii", "UTF-8", "C.UTF-8", Charset::Ascii},
      {"UTF-8", "ANSI_X3.4-1968", "C", Charset::Utf8},
      {"utf8", nullptr, nullptr, Charset::Utf8},
      {"latin1", "UTF-8", nullptr, Charset::Utf8},  // not a choice: the locale decides
  };
  for (const Case& c : cases) {
    // Null stands for a value that is not there. It becomes "-" here because a std::string must
    // not be built from a null pointer.
    SCOPED_TRACE(std::string(c.forced ? c.forced : "-") + " " + (c.codeset ? c.codeset : "-") +
                 " " + (c.name ? c.name : "-"));
    EXPECT_EQ(chooseCharset(c.forced, c.codeset, c.name), c.expected);
  }
}

TEST(TerminalCharset, FromTheLocaleOfTheEnvironment) {
  Environment env;
  // Both are cleared first: VEXA_CHARSET overrides the locale and LC_CTYPE ranks above LANG, so
  // values from the host would decide the result.
  env.set("VEXA_CHARSET", nullptr);
  env.set("LC_CTYPE", nullptr);
  env.set("LANG", "C.UTF-8");
  env.set("LC_ALL", "C");
  EXPECT_EQ(charsetFromEnvironment(), Charset::Ascii);  // LC_ALL wins over LANG
  env.set("LC_ALL", "C.UTF-8");
  EXPECT_EQ(charsetFromEnvironment(), Charset::Utf8);
  // LC_ALL has to go before LANG can count; otherwise its C.UTF-8 would still win over POSIX.
  env.set("LC_ALL", nullptr);
  env.set("LANG", "POSIX");
  EXPECT_EQ(charsetFromEnvironment(), Charset::Ascii);
  // The locale is still POSIX, so the UTF-8 result can come only from the forced value.
  env.set("VEXA_CHARSET", "utf8");
  EXPECT_EQ(charsetFromEnvironment(), Charset::Utf8);
}

}  // namespace
}  // namespace vexa::platform
