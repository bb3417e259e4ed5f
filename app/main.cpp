// vexa: fits a function to measured data, finds its minimum, maximum or roots, tabulates and
// graphs it.
#include <cstdio>
#include <string>
#include <vector>

#include "app/batch_run.h"
#include "app/command_line.h"
#include "app/startup.h"
#include "platform/terminal_device.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // A run from the command line needs no terminal: it works in a pipeline too.
  if (vexa::app::isBatchCommandLine(args))
    return vexa::app::runBatch(args, vexa::app::standardStreams());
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
