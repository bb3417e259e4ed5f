// Context help entry point; the viewer behind it comes with the help system.
#include "help/context_help.h"

namespace vexa::help {

void contextHelp(int /*context*/) {}

}  // namespace vexa::help
