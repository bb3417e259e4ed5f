// A stand-in caller of the command prompt on the real terminal, for the end-to-end scenarios:
// a screen of its own with " >" on a bar at row 12, the command prompt there, then its screen
// put back with "Back from the prompt" on row 20; any key then ends the program.
#include <cstdio>
#include <string>

#include "dos/commands.h"
#include "platform/terminal_device.h"
#include "screen/console.h"
#include "screen/popups.h"
#include "screen/screen_save.h"

using namespace vexa;

namespace {

void drawOwnScreen() {
  screen::setColour(0x1F);
  screen::clearWindow();
  screen::writeAt("Command prompt test", 31, 1);
  for (int r = 3; r <= 10; ++r) screen::writeAt(std::string(60, static_cast<char>('a' + r)), 11, r);
  screen::setWindow(3, 12, 78, 12);
  screen::setColour(0x71);
  screen::clearWindow();
  screen::writeText(" >");
}

}  // namespace

int main() {
  std::string error;
  auto terminal = platform::openTerminal(error);
  if (!terminal) {
    std::fprintf(stderr, "command_prompt_driver: %s\n", error.c_str());
    return 1;
  }
  screen::attachDevice(*terminal);
  screen::initPopups();
  int code = 0;
  try {
    screen::ScreenSave caller;
    screen::setColour(0x1F);
    screen::clearWindow();
    drawOwnScreen();
    screen::saveScreen(caller);
    dos::dosPrompt();
    screen::restoreScreen(caller);
    screen::setWindow(1, 1, 80, 25);
    screen::setColour(0x1E);
    screen::writeAt("Back from the prompt", 30, 20);
    screen::readKey();
  } catch (const platform::ProgramExit& exit) {
    code = exit.code;
  }
  return code;
}
