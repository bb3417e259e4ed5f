// The executable's directory from /proc, and the data files found from it.
#include "platform/install_paths.h"

#include <unistd.h>

#include <array>
#include <cstdlib>

#include "platform/host_files.h"

#ifndef VEXA_DATA_FROM_BIN
// Finds data files relative to the running executable rather than the current directory, so the
// program can be started from anywhere. Each lookup tries the environment override, then the
// executable's directory, then this folder, which the build may define differently and which is
// appended to that directory.
#define VEXA_DATA_FROM_BIN "../share/vexa"
#endif

namespace vexa::platform {

namespace {

// The executable's directory as the start of a path ("/" for the root, else with a "/" added);
// empty when the host cannot tell.
std::string executablePrefix() {
  const std::string dir = executableDirectory();
  return dir.empty() || dir == "/" ? dir : dir + "/";
}

}  // namespace

std::string executableDirectory() {
  std::array<char, 4096> buffer{};
  // readlink adds no terminating zero, so the string below is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  const std::string path(buffer.data(), static_cast<std::size_t>(length));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::optional<std::string> findProgramDataFile(std::string_view name,
                                               const char* overrideVariable) {
  // The override is returned without a check that the file exists, so a wrong value does not fall
  // back to the other places.
  if (const char* value = std::getenv(overrideVariable); value != nullptr && *value != '\0')
    return value;
  const std::string base = executablePrefix();
  // An empty base would turn the paths below into ones relative to the current directory.
  if (base.empty()) return std::nullopt;
  const std::string beside = base + std::string(name);
  if (isRegularFile(beside)) return beside;
  // With the executable in /usr/bin and the default folder, this gives /usr/bin/../share/vexa/ and
  // the name.
  const std::string installed = base + VEXA_DATA_FROM_BIN + "/" + std::string(name);
  if (isRegularFile(installed)) return installed;
  return std::nullopt;
}

std::optional<std::string> helpFileLocation(std::string_view programPath) {
  const std::size_t cut = programPath.find_last_of("\\/");
  const std::string_view name =
      cut == std::string_view::npos ? programPath : programPath.substr(cut + 1);
  return findProgramDataFile(name, kHelpFileVariable);
}

}  // namespace vexa::platform
