// Libraries opened on demand, through the dynamic linker.
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace vexa::platform {

void* openSharedLibrary(const std::string& name) {
  // RTLD_LOCAL: its symbols serve only the lookups below, never the program's own references.
  return dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* sharedLibrarySymbol(void* library, const char* name) {
  return library == nullptr ? nullptr : dlsym(library, name);
}

}  // namespace vexa::platform
