// Which characters the terminal shows: UTF-8, or only 7-bit ASCII with the line-drawing set,
// judged from the locale (as terminal programs do) unless VEXA_CHARSET says.
#pragma once

#include "platform/renderer.h"

namespace vexa::platform {

// Chooses the character set. `forced` (VEXA_CHARSET: "utf8" or "ascii", any case, "utf-8"
// too) wins; otherwise `codeset` (the locale's, null when the locale cannot be loaded)
// decides: UTF-8 or not. A locale that cannot be loaded is judged by its name (`localeName`,
// may be null), so that a UTF-8 locale missing from the host still gets UTF-8.
Charset chooseCharset(const char* forced, const char* codeset, const char* localeName);

// chooseCharset with this process's environment: VEXA_CHARSET, and the codeset of the locale
// that LC_ALL, LC_CTYPE and LANG name (the program's own locale is left as it is).
Charset charsetFromEnvironment();

}  // namespace vexa::platform
