// The engine's one way to end the program: a compiled code the evaluator cannot run. The
// application installs the handler that restores the screen, reports and exits.
#pragma once

#include <array>
#include <string_view>

namespace vexa::fit {

// Messages of fatalError, at most 20 characters; number 1 is the only one used.
constexpr std::array<std::string_view, 2> kFatalMessages = {"", "Stack error"};
constexpr int kStackError = 1;

// Receives the message text ("Stack error") and must not return; it may leave by throwing (for
// example the platform's ProgramExit), so nothing on the way to it is noexcept.
using FatalErrorHandler = void (*)(std::string_view message);

// Installs the handler; nullptr restores the default, which writes "Fatal Error: " and the
// message to the standard error stream and exits with code 1.
void setFatalErrorHandler(FatalErrorHandler handler) noexcept;

// Ends the program through the installed handler with message number messageNumber.
[[noreturn]] void fatalError(int messageNumber);

}  // namespace vexa::fit
