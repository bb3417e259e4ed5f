// Standard output and error on POSIX.
#include "platform/standard_streams.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vexa::platform {

bool writeStandardOutput(std::string_view bytes) {
  // Cleared so that an error left by an earlier call is not reported as this one's.
  errno = 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  // The flush comes first in the test so that it runs even after a short write.
  return std::fflush(stdout) == 0 && written;
}

void writeStandardError(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace vexa::platform
