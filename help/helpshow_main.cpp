// helpshow: shows a help file, or runs it as a slide show.
#include <cstdio>
#include <string>
#include <vector>

#include "help/helpshow.h"
#include "platform/terminal_device.h"

int main(int argc, char** argv) {
  using namespace vexa;
  const std::vector<std::string> args(argv + 1, argv + argc);
  help::HelpshowRun run;
  std::string output;
  if (!help::prepareHelpshow(args, run, output)) {
    std::fputs(output.c_str(), stdout);
    return 0;
  }
  std::string error;
  auto terminal = platform::openTerminal(error);
  if (!terminal) {
    std::fprintf(stderr, "helpshow: %s\n", error.c_str());
    return 1;
  }
  const int code = help::runHelpshow(run, *terminal);
  terminal.reset();  // gives the terminal back before anything is printed
  if (!run.exitMessage.empty()) std::fprintf(stderr, "%s\n", run.exitMessage.c_str());
  return code;
}
