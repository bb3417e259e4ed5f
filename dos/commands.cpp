// Commands, their status and errors, and the command prompt.
#include "dos/commands.h"

#include <algorithm>

#include "core/text.h"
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
  const screen::Window window = screen::currentWindow();
  return std::max(0, window.right - (window.left - 1 + screen::whereX()));
}

// Writes a captured command's output at the cursor: line feeds end lines, tabs move to the next
// multiple of eight columns, other control characters are dropped.
void writeCaptured(std::string_view output) {
  for (const char c : platform::hostToCp437(output)) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '\n') {
      screen::writeText("\r\n");
    } else if (c == '\t') {
      screen::writeText(std::string(
          static_cast<std::size_t>(kTabWidth - (screen::whereX() - 1) % kTabWidth), ' '));
    } else if (c == '\r' || c == '\b' || (code >= 0x20 && code != 0x7F)) {
      screen::writeChar(c);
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
  screen::writeText(kNotEnoughMemoryMessage);
  screen::writeText("\r\n");
  platform::endProgram(0, std::string(kNotEnoughMemoryMessage));
}

void showDosError(std::uint8_t code) {
  if (code == 0) return;
  screen::writeText("Dos error " + std::to_string(code) + ".  ");
  screen::writeText(dosErrorText(code));
}

void runCommand(std::string_view command, std::uint8_t& status) {
  status = 1;
  if (command.empty()) return;
  const std::string& shell = platform::commandShell();
  if (!screen::fileExists(shell)) {
    screen::writeText(platform::hostToCp437(shell) + " not found.");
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
  screen::clearScreen(screen::startupAttr);
  screen::writeText(directoryPrompt());
  screen::writeText(command);
  endCommandLine();
  runCommand(command, status);
}

void dosPrompt() {
  const int width = roomOnLine();
  std::string text;
  if (!screen::promptEdit(text, width)) return;
  CommandScreen handover;
  screen::clearScreen(screen::startupAttr);
  std::uint8_t status = 0;
  if (!text.empty()) {
    runCommandShown(text, status);
    screen::waitAnyKey();
    return;
  }
  screen::writeText("DOS shell - type EXIT to return");
  endCommandLine();
  screen::writeText(platform::hostToCp437(platform::systemNameAndRelease()));
  endCommandLine();
  endCommandLine();
  for (;;) {
    screen::writeText(directoryPrompt());
    // A long directory leaves less room than the caller's field had: the field never runs
    // past the edge of the screen.
    std::string line;
    const bool entered = screen::promptEdit(line, std::min(width, roomOnLine()));
    endCommandLine();
    if (!entered) continue;
    // EXIT ends the shell here: /bin/sh knows only a lower-case exit and would complain.
    if (core::upperCase(line) == "EXIT") return;
    runCommand(line, status);
  }
}

}  // namespace vexa::dos
