// vexa: fits a function to measured data, finds its minimum, maximum or roots, tabulates and
// graphs it.
#include <cstdio>
#include <string>
#include <vector>

#include "app/startup.h"
#include "batch/batch_run.h"
#include "batch/command_line.h"
#include "platform/terminal_device.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // A run from the command line needs no terminal: it works in a pipeline too.
  if (vexa::batch::isBatchCommandLine(args))
    return vexa::batch::runBatch(args, vexa::batch::standardStreams());
  std::string error;
  auto terminal = vexa::platform::openTerminal(error);
  if (!terminal) {
    std::fprintf(stderr, "vexa: %s\n", error.c_str());
    return 1;
  }
  const int code = vexa::app::runVexa(args, *terminal);
  terminal.reset();  // gives the terminal back before anything is printed
  if (!vexa::app::exitMessage().empty())
    std::fprintf(stderr, "%s\n", vexa::app::exitMessage().c_str());
  return code;
}
