// The character set from VEXA_CHARSET or the locale.
#include "platform/terminal_charset.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdlib>
#include <string>

namespace vexa::platform {

namespace {

// The text in lower case without '-' and '_': "UTF-8", "utf8" and "Utf_8" all read "utf8".
std::string normalised(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '-' || *p == '_') continue;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  }
  return out;
}

// The locale name the C library would use for character types.
const char* ctypeLocaleName() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return nullptr;
}

}  // namespace

Charset chooseCharset(const char* forced, const char* codeset, const char* localeName) {
  if (forced != nullptr) {
    const std::string f = normalised(forced);
    if (f == "utf8") return Charset::Utf8;
    if (f == "ascii") return Charset::Ascii;
  }
  if (codeset != nullptr) return normalised(codeset) == "utf8" ? Charset::Utf8 : Charset::Ascii;
  if (localeName != nullptr && normalised(localeName).find("utf8") != std::string::npos) {
    return Charset::Utf8;
  }
  return Charset::Ascii;
}

Charset charsetFromEnvironment() {
  // A locale object of its own, the same as setlocale(LC_CTYPE, "") would load, so that the
  // program's character handling stays in the "C" locale.
  const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  std::string codeset;
  if (locale != static_cast<locale_t>(nullptr)) {
    codeset = ::nl_langinfo_l(CODESET, locale);
    ::freelocale(locale);
  }
  return chooseCharset(std::getenv("VEXA_CHARSET"),
                       locale != static_cast<locale_t>(nullptr) ? codeset.c_str() : nullptr,
                       ctypeLocaleName());
}

}  // namespace vexa::platform
