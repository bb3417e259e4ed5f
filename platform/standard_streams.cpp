// Standard output and error on POSIX.
#include "platform/standard_streams.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ios>

namespace vexa::platform {

// Output goes through stdio, while StandardInput bypasses it and reads the descriptor into its own
// block; underflow refills that block only once it is used up, and holdsLine searches what is left
// there without reading.
bool writeStandardOutput(std::string_view bytes) {
  errno = 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  // The flush runs even after a short write; bytes stdio had only buffered can still fail here.
  return std::fflush(stdout) == 0 && written;
}

void writeStandardError(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

namespace {
constexpr std::size_t kInputBlock = 1u << 16;
}  // namespace

StandardInput::StandardInput() : block_(kInputBlock) {}

bool StandardInput::holdsLine() const {
  return std::memchr(gptr(), '\n', static_cast<std::size_t>(egptr() - gptr())) != nullptr;
}

StandardInput::int_type StandardInput::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  ssize_t n;
  do {
    n = ::read(STDIN_FILENO, block_.data(), block_.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) throw std::ios_base::failure("read failed");
  // The get area stays empty, so a later call reads again.
  if (n == 0) return traits_type::eof();
  setg(block_.data(), block_.data(), block_.data() + n);
  return traits_type::to_int_type(*gptr());
}

}  // namespace vexa::platform
