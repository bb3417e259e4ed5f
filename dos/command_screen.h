// The terminal handed over to commands. While a CommandScreen exists, commands run with the
// terminal (or, on a device without one, with their output captured into the screen buffer),
// and what they print stays in view until the caller is done: typically until its "Any key to
// return.." has been answered. Then the program's screen is taken back and shown whole.
#pragma once

namespace vexa::dos {

// Suspends the console's device for the lifetime of the object. On a terminal the console is
// shown meanwhile as a teletype on the terminal's own screen: the line the cursor is on
// appears there (so prompts and the field editors keep working), and endCommandLine scrolls it
// up. Nested objects share the outermost one's handover.
class CommandScreen {
 public:
  CommandScreen();
  ~CommandScreen();
  CommandScreen(const CommandScreen&) = delete;
  CommandScreen& operator=(const CommandScreen&) = delete;

  // True while the terminal is handed over.
  static bool active();
  // True while commands' output is captured into the screen buffer (no terminal to give).
  static bool capturing();
};

// Ends the console's line ("\r\n" at the cursor); during a handover on a terminal the line is
// shown there first and the terminal moves on too.
void endCommandLine();

// Ends the line a command's output finished on: in the buffer as endCommandLine does, on a
// terminal by moving on to a new line whatever the command left there.
void endOutputLine();

}  // namespace vexa::dos
