// The printer byte stream over a file, a device or a pipe into a command.
#include "platform/printer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sys/wait.h>

namespace vexa::platform {
namespace {

std::FILE* g_stream = nullptr;
bool g_isPipe = false;
bool g_captured = false;
bool g_writeFailed = false;
int g_writeError = 0;
std::string* g_sink = nullptr;

}  // namespace

std::string printerTarget() {
  const char* target = std::getenv("VEXA_PRINTER");
  return target != nullptr && *target != '\0' ? target : "vexa.prn";
}

int openPrinter() {
  if (printerIsOpen()) closePrinter();
  g_writeFailed = false;
  g_writeError = 0;
  if (g_sink != nullptr) {
    g_captured = true;
    return 0;
  }
  const std::string target = printerTarget();
  errno = 0;
  if (target[0] == '|') {
    // The command line comes from the user's own environment: running it is the point. A command
    // that ends early must show up as a failed write, not kill the program with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    std::fflush(nullptr);
    g_stream = ::popen(target.c_str() + 1, "w");
    g_isPipe = true;
  } else {
    g_stream = std::fopen(target.c_str(), "ab");
    g_isPipe = false;
  }
  if (g_stream == nullptr) return errno != 0 ? errno : EIO;
  return 0;
}

bool printerWrite(std::string_view bytes) {
  if (g_captured) {
    g_sink->append(bytes);
    return true;
  }
  if (g_stream == nullptr) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), g_stream) != bytes.size()) {
    if (!g_writeFailed) g_writeError = errno != 0 ? errno : EIO;
    g_writeFailed = true;
    return false;
  }
  return true;
}

bool printerFlush() {
  if (g_captured) return true;
  if (g_stream == nullptr) return false;
  if (std::fflush(g_stream) != 0) {
    if (!g_writeFailed) g_writeError = errno != 0 ? errno : EIO;
    g_writeFailed = true;
  }
  return !g_writeFailed;
}

int closePrinter() {
  if (g_captured) {
    g_captured = false;
    return 0;
  }
  if (g_stream == nullptr) return 0;
  int error = g_writeFailed ? g_writeError : 0;
  if (std::fflush(g_stream) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  if (g_isPipe) {
    const int status = ::pclose(g_stream);
    if (error == 0 && (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)) error = EIO;
  } else if (std::fclose(g_stream) != 0 && error == 0) {
    error = errno != 0 ? errno : EIO;
  }
  g_stream = nullptr;
  return error;
}

bool printerIsOpen() { return g_captured || g_stream != nullptr; }

void capturePrinterOutput(std::string* sink) { g_sink = sink; }

}  // namespace vexa::platform
