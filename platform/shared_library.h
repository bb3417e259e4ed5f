// A library opened while the program runs rather than when it starts: a part that only some
// runs need (libchafa for sixel pictures, libpng for PNG files, zlib for kitty images) costs
// nothing to the runs that never use it.
#pragma once

#include <string>

namespace vexa::platform {

// Opens the library by its file name (a soname such as "libfoo.so.1", found as the dynamic
// linker finds the libraries a program is linked with). Null when it cannot be opened; the
// library stays loaded for the rest of the run.
void* openSharedLibrary(const std::string& name);

// The address of a function or object in a library that openSharedLibrary opened, or in one
// of the libraries it needs; null when neither holds it.
void* sharedLibrarySymbol(void* library, const char* name);

// Points function (declared with the type of the library's own, `decltype(&f) function`) at
// the library's function of that name; false when the library has none.
template <typename Function>
bool bindSymbol(void* library, Function& function, const char* name) {
  function = reinterpret_cast<Function>(sharedLibrarySymbol(library, name));
  return function != nullptr;
}

}  // namespace vexa::platform
