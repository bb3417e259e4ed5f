// The executable's directory from /proc, and the data directory fixed by the build.
#include "platform/program_location.h"

#include <unistd.h>

#include <cstdlib>

#ifndef VEXA_DATA_DIR
#define VEXA_DATA_DIR "/usr/local/share/vexa"
#endif

namespace vexa::platform {

std::string executableDirectory() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  // readlink adds no terminator and cuts a long path without saying so, so a result that fills all
  // 4096 bytes counts as a failure.
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // For "/prog" the slash is at 0, where substr would give the empty string that means failure.
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string installedDataDirectory() { return VEXA_DATA_DIR; }

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace vexa::platform
