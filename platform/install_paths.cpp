// The executable's directory from /proc, and the data files found from it.
#include "platform/install_paths.h"

#include <unistd.h>

#include <array>
#include <cstdlib>

#include "platform/host_files.h"

#ifndef VEXA_DATA_FROM_BIN
#define VEXA_DATA_FROM_BIN "../share/vexa"
#endif

namespace vexa::platform {

std::string executableDirectory() {
  std::array<char, 4096> buffer{};
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  const std::string path(buffer.data(), static_cast<std::size_t>(length));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string programDataFile(std::string_view name, const char* overrideVariable) {
  if (const char* value = std::getenv(overrideVariable); value != nullptr && *value != '\0')
    return value;
  const std::string dir = executableDirectory();
  if (dir.empty()) return std::string(name);
  const std::string base = dir == "/" ? dir : dir + "/";
  const std::string beside = base + std::string(name);
  const std::string installed = base + VEXA_DATA_FROM_BIN + "/" + std::string(name);
  if (isRegularFile(beside)) return beside;
  if (isRegularFile(installed)) return installed;
  return beside;
}

std::string helpFileLocation(std::string_view programPath) {
  const std::size_t cut = programPath.find_last_of("\\/");
  const std::string_view name =
      cut == std::string_view::npos ? programPath : programPath.substr(cut + 1);
  return programDataFile(name, "VEXA_HELP");
}

}  // namespace vexa::platform
