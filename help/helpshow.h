// helpshow: a help file shown interactively until Esc, or played as a slide show from a file of
// timed steps. The command line is read before the terminal is taken, so that the usage text
// and a missing slide-show file are told on the terminal's own screen.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "help/slide_show.h"
#include "platform/device.h"
#include "platform/keys.h"

namespace vexa::help {

inline constexpr std::array<std::string_view, 11> kHelpshowUsage = {
    "Using Help files created with The Tavlor.",
    "Correct usage: Add the following parameters to the command line...",
    "...... fn1[.hlp] [fn2[.shw]] [/c]",
    "",
    "fn1 = Help file name to use,",
    "fn2 = Optional data file (for the slide show only),",
    " /c = Clear screen on entry.",
    "",
    "eg.  ....  demo1 /c           (to run demo1.hlp)",
    "or   ....  demo1 slides1 /c   (to run demo1.hlp as a slide show)",
    "",
};

inline constexpr std::string_view kSlideFileError = "Error with input file: ";

// The command line as helpshow reads it: each argument upper-cased; "/C" clears the screen,
// "/?" forgets the help file and stops the reading; the first other argument names the help
// file and each later one the slide-show file. The names are kept as typed.
struct HelpshowCommand {
  std::string helpFile;   // empty: the usage text
  std::string slideFile;  // empty: interactive
  bool clearScreen = false;
};
HelpshowCommand readHelpshowCommand(const std::vector<std::string>& args);

// True when, looking back from its second-last character, the first ".", ":", "\" or "/" met
// is a "." (the last character is not looked at).
bool hasExtension(std::string_view name);

// The file helpshow opens for a typed name: upper-cased, with extension (such as ".hlp")
// added when it has none; when no file of that name exists, the name as typed with the same
// extension.
std::string helpshowFileName(std::string_view typed, std::string_view extension);

// A run of helpshow: its command line, the files named and the slide show opened.
struct HelpshowRun {
  HelpshowCommand command;
  std::string helpFile;
  std::string slideFile;
  SlideShowReader slides;
  std::string exitMessage;  // for the standard error stream once the terminal is restored
};

// Reads the command line into run. False when helpshow ends here, with what it has to say in
// output (lines ended by "\n"): the usage text, or "Error with input file: " and the slide-show
// file's name.
bool prepareHelpshow(const std::vector<std::string>& args, HelpshowRun& run, std::string& output);

// Runs a prepared helpshow on device (the console is attached to it). Returns the exit code, 0.
int runHelpshow(HelpshowRun& run, platform::Device& device);

// The keys of the next slide-show step for an action; previous for an action without keys of
// its own.
std::vector<platform::Key> slideKeys(int action, const std::vector<platform::Key>& previous);

}  // namespace vexa::help
