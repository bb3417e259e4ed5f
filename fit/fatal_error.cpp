// The fatal-error hook of the engine.
#include "fit/fatal_error.h"

#include <cstdio>
#include <cstdlib>

namespace vexa::fit {
namespace {

FatalErrorHandler installedHandler = nullptr;

[[noreturn]] void reportAndExit(std::string_view message) {
  std::fprintf(stderr, "\nFatal Error: %.*s\n", static_cast<int>(message.size()), message.data());
  std::exit(1);
}

}  // namespace

void setFatalErrorHandler(FatalErrorHandler handler) noexcept { installedHandler = handler; }

void fatalError(int messageNumber) {
  std::string_view message =
      messageNumber >= 1 && messageNumber < static_cast<int>(kFatalMessages.size())
          ? kFatalMessages[static_cast<std::size_t>(messageNumber)]
          : kFatalMessages[kStackError];
  if (installedHandler != nullptr) installedHandler(message);
  // A handler that returns has broken its contract; the program still must not go on.
  reportAndExit(message);
}

}  // namespace vexa::fit
