// Handing the terminal to commands and taking it back.
#include "dos/command_screen.h"

#include <memory>

#include "platform/teletype_device.h"
#include "screen/console.h"

namespace vexa::dos {

namespace {

struct Handover {
  int depth = 0;                                       // CommandScreen objects alive
  platform::Device* owner = nullptr;                   // the device the console had before
  std::unique_ptr<platform::TeletypeDevice> teletype;  // the console's device meanwhile
};

Handover g;

// Puts device behind the console. Attaching a device resets the screen state, so the buffer,
// window, attribute and cursor are kept across it.
void switchDevice(platform::Device& device) {
  const platform::ScreenBuffer kept = screen::screen();
  const screen::Window window = screen::currentWindow();
  const std::uint8_t attr = screen::textAttr;
  screen::attachDevice(device);
  screen::screen() = kept;
  screen::setWindow(window.left, window.top, window.right, window.bottom);
  screen::screen().cursorCol = kept.cursorCol;
  screen::screen().cursorRow = kept.cursorRow;
  screen::textAttr = attr;
}

// True when the cursor's row holds only blanks.
bool cursorLineBlank() {
  const platform::ScreenBuffer& s = screen::screen();
  if (s.cursorRow < 0 || s.cursorRow >= platform::kScreenRows) return true;
  for (const platform::Cell& cell : s.cells[s.cursorRow])
    if (cell.ch != ' ') return false;
  return true;
}

}  // namespace

CommandScreen::CommandScreen() {
  if (g.depth++ > 0) return;
  platform::Device& owner = screen::device();
  g.owner = &owner;
  if (!owner.capturesCommandOutput())
    g.teletype = std::make_unique<platform::TeletypeDevice>(owner);
  owner.suspend();
  if (g.teletype) switchDevice(*g.teletype);
}

CommandScreen::~CommandScreen() {
  if (--g.depth > 0) return;
  if (g.teletype) {
    // Leave the terminal's own screen on a fresh line, as a shell expects to find it.
    if (cursorLineBlank())
      g.teletype->present(screen::screen());
    else
      g.teletype->commitLine(screen::screen());
    switchDevice(*g.owner);
    g.teletype.reset();
  }
  // The device remembers what it is given while suspended and shows it whole on resume.
  g.owner->present(screen::screen());
  g.owner->resume();
  g.owner = nullptr;
}

bool CommandScreen::active() { return g.depth > 0; }

bool CommandScreen::capturing() { return g.depth > 0 && !g.teletype; }

void endCommandLine() {
  if (g.teletype) g.teletype->commitLine(screen::screen());
  screen::writeText("\r\n");
}

void endOutputLine() {
  if (g.teletype) g.teletype->newLine();
  screen::writeText("\r\n");
}

}  // namespace vexa::dos
