// Commands, their status and errors, and the command prompt.
#include "dos/commands.h"

#include <algorithm>

#include "dos/command_screen.h"
#include "platform/command_runner.h"
#include "platform/device.h"
#include "platform/host_files.h"
#include "platform/host_text.h"
#include "platform/keys.h"
#include "platform/memory.h"
#include "screen/console.h"
#include "screen/fields.h"

namespace vexa::dos {

namespace {

namespace start_error = platform::start_error;

constexpr struct {
  int code;
  std::string_view text;
} kDosErrorTexts[] = {
    {start_error::kFileNotFound, "File not found"},
    {start_error::kNotEnoughMemory, "Not enough memory"},
    {start_error::kInvalidEnvironment, "Invalid environment"},
    {start_error::kInvalidFormat, "Invalid format"},
};

constexpr int kTabWidth = 8;

// The working directory as the prompt shows it, followed by " >".
std::string directoryPrompt() { return platform::hostToCp437(platform::currentDirectory()) + " >"; }

// Columns from the cursor to the window's right edge, less one: the width of a prompt's field.
int roomOnLine() {
  const ui::Window window = ui::currentWindow();
  return std::max(0, window.right - (window.left - 1 + ui::whereX()));
}

// Writes a captured command's output at the cursor: line feeds end lines, tabs move to the next
// multiple of eight columns, other control characters are dropped.
void writeCaptured(std::string_view output) {
  for (const char c : platform::hostToCp437(output)) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '\n') {
      ui::writeText("\r\n");
    } else if (c == '\t') {
      ui::writeText(
          std::string(static_cast<std::size_t>(kTabWidth - (ui::whereX() - 1) % kTabWidth), ' '));
    } else if (c == '\r' || c == '\b' || (code >= 0x20 && code != 0x7F)) {
      ui::writeChar(c);
    }
  }
}

// The text of a start failure code ("" for codes shown by number only).
std::string_view dosErrorText(int code) {
  for (const auto& entry : kDosErrorTexts)
    if (entry.code == code) return entry.text;
  return {};
}

}  // namespace

void checkMemory(std::uint32_t bytes) {
  if (platform::freeMemory() >= bytes) return;
  ui::writeText(kNotEnoughMemoryMessage);
  ui::writeText("\r\n");
  platform::endProgram(0, std::string(kNotEnoughMemoryMessage));
}

void showDosError(std::uint8_t code) {
  if (code == 0) return;
  ui::writeText("Dos error " + std::to_string(code) + ".  ");
  ui::writeText(dosErrorText(code));
}

void runCommand(std::string_view command, std::uint8_t& status) {
  status = 1;
  if (command.empty()) return;
  const std::string& shell = platform::commandShell();
  if (!ui::fileExists(shell)) {
    ui::writeText(platform::hostToCp437(shell) + " not found.");
    return;
  }
  CommandScreen handover;
  const platform::CommandIo io =
      CommandScreen::capturing() ? platform::CommandIo::Capture : platform::CommandIo::Terminal;
  std::string output;
  const platform::CommandStatus result =
      platform::runShellCommand(platform::cp437ToHost(command), io, output);
  if (result.startError != 0) {
    // Nothing ran, so the line is the program's own.
    status = static_cast<std::uint8_t>(result.startError);
    showDosError(status);
    endCommandLine();
    return;
  }
  writeCaptured(output);
  endOutputLine();
  status = static_cast<std::uint8_t>(result.exitCode);
}

void runCommandShown(std::string_view command, std::uint8_t& status) {
  CommandScreen handover;
  ui::clearScreen(ui::startupAttr);
  ui::writeText(directoryPrompt());
  ui::writeText(command);
  endCommandLine();
  runCommand(command, status);
}

void dosPrompt() {
  const int width = roomOnLine();
  std::string text;
  if (!ui::promptEdit(text, width)) return;
  CommandScreen handover;
  ui::clearScreen(ui::startupAttr);
  std::uint8_t status = 0;
  if (!text.empty()) {
    runCommandShown(text, status);
    ui::waitAnyKey();
    return;
  }
  ui::writeText("DOS shell - type EXIT to return");
  endCommandLine();
  ui::writeText(platform::hostToCp437(platform::systemNameAndRelease()));
  endCommandLine();
  endCommandLine();
  for (;;) {
    ui::writeText(directoryPrompt());
    // A long directory leaves less room than the caller's field had: the field never runs
    // past the edge of the screen.
    std::string line;
    const bool entered = ui::promptEdit(line, std::min(width, roomOnLine()));
    endCommandLine();
    if (!entered) continue;
    // EXIT ends the shell here: /bin/sh knows only a lower-case exit and would complain.
    if (platform::upperStr(line) == "EXIT") return;
    runCommand(line, status);
  }
}

}  // namespace vexa::dos
