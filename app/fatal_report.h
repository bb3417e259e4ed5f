// How vexa ends when the evaluator meets code it cannot run.
#pragma once

#include <string_view>

namespace vexa::app {

// Shows "Fatal Error: " and the message in colour 14, copies it to an open output channel and
// closes that, then ends the program with exit code 1.
[[noreturn]] void reportFatalError(std::string_view message);

}  // namespace vexa::app
