// The help compiler: plain-text help source (the format of docs/help-source.md) into a help
// book, with every fault of the source reported by its line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/helpc/help_book.h"

namespace vexa::helpc {

struct Diagnostic {
  int line = 0;  // 0: the source as a whole
  bool warning = false;
  std::string message;
};

struct CompileResult {
  HelpBook book;  // complete only when ok()
  std::vector<Diagnostic> diagnostics;
  bool ok() const;  // no errors; warnings may have come
};

// Compiles a help source. Faults are errors with the line they are on; a page whose text has no
// show point (so that only its frame would appear) is a warning.
CompileResult compileHelpSource(std::string_view source);

// "name:line: error: message" ("warning: " for a warning; without the line for line 0).
std::string formatDiagnostic(std::string_view name, const Diagnostic& diagnostic);

}  // namespace vexa::helpc
