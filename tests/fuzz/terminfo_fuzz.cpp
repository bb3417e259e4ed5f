// Fuzz target: any bytes as a compiled terminal description, then every capability the
// program may ask of one read back and the scroll form chosen from it. Nothing may crash or
// read outside the bytes, whatever the counts and offsets say; a number is never below -1
// (absent) and a string never holds the NUL that ends it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/terminal_scrolling.h"
#include "platform/terminfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vexa::platform;
  const auto d =
      parseTerminalDescription(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!d) return 0;
  for (int i = -1; i < 600; ++i) {
    d->flag(i);
    if (d->number(i) < -1) __builtin_trap();
    if (const std::string* s = d->string(i); s && s->find('\0') != std::string::npos)
      __builtin_trap();
  }
  chooseScrolling(nullptr, &*d);
  return 0;
}
