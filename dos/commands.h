// Running commands for the help system: the memory check, a command through the shell with its
// status, start failures in words, a command shown on a cleared screen, and the command prompt
// that keeps running commands until EXIT.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vexa::dos {

// The message checkMemory ends the program with.
inline constexpr std::string_view kNotEnoughMemoryMessage = "Not enough memory to run program.";

// When fewer than bytes bytes are free, writes kNotEnoughMemoryMessage and a new line and
// ends the program with exit code 0 (the message goes with the exit, to be printed once the
// terminal is restored).
void checkMemory(std::uint32_t bytes);

// Runs command through the shell (the terminal handed over unless a CommandScreen already
// holds it). status: 1 when the text is empty or there is no shell (then "/bin/sh not
// found." is written, without a new line); else the start failure's code, shown with
// showDosError; else the command's exit status. The output line is ended afterwards.
void runCommand(std::string_view command, std::uint8_t& status);

// For a code other than 0 writes "Dos error ", the code, ".  " and its text at the cursor.
void showDosError(std::uint8_t code);

// Clears the screen in startupAttr (cursor to column 1 of row 24), writes the working
// directory, " >" and the command as one line, then runs it with runCommand.
void runCommandShown(std::string_view command, std::uint8_t& status);

// The command prompt, with the cursor after a prompt the caller wrote. A command typed there
// runs on a cleared screen and waits for "Any key to return.."; Enter alone opens the shell:
// "DOS shell - type EXIT to return", the system's name and release, then directory and " >"
// prompts until EXIT in any case. Esc at the first edit returns without a change.
void dosPrompt();

}  // namespace vexa::dos
