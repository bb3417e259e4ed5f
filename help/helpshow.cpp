// helpshow's command line, its interactive mode and its slide shows.
#include "help/helpshow.h"

#include <algorithm>
#include <iterator>

#include "core/text.h"
#include "help/viewer.h"
#include "platform/keys.h"
#include "screen/console.h"
#include "screen/popups.h"

namespace vexa::help {

namespace {

namespace key = platform::key;
using platform::Key;

// Slide-show actions that end the show.
constexpr int kEndRestored = 14;
constexpr int kEndAsIs = 15;

// Where helpshow leaves the screen: the attribute and cursor row it found.
struct StartScreen {
  std::uint8_t attr = 0;
  int row = 0;
};

// The end of a run: the caller's screen back (when asked), the whole screen as the window,
// the attribute and cursor row of the start.
void finish(const StartScreen& start, bool restore) {
  if (restore) restoreAppScreen();
  screen::setWindow(1, 1, platform::kScreenColumns, platform::kScreenRows);
  screen::textAttr = start.attr;
  screen::gotoXY(1, start.row);
}

void clearIfAsked(const HelpshowRun& run) {
  if (run.command.clearScreen) screen::clearWindow();
}

// Shows the help file until Esc; ^R draws the page shown again.
void interactive(HelpshowRun& run, const StartScreen& start) {
  clearIfAsked(run);
  saveAppScreen();
  viewer.helpExitKeys = {platform::ctrl('R')};
  openHelp(run.helpFile);
  if (viewer.helpOpen) {
    // A page that cannot be read ends the run rather than showing its error again and again.
    while (showHelp(0) && viewer.helpResult != HelpResult{key::Esc}) {
    }
  }
  finish(start, true);
}

// Plays the slide show: each step shows the page the last step's keys lead to, then waits the
// step's delay unless a key is waiting (Esc ends the show).
void slideShow(HelpshowRun& run, const StartScreen& start) {
  clearIfAsked(run);
  run.slides.skipLine();
  saveAppScreen();
  openHelp(run.helpFile);
  if (!viewer.helpOpen) return;
  std::vector<Key> keys;
  SlideStep step;
  while (run.slides.nextStep(step)) {
    if (!showHelp(kSlideCategory, keys)) {
      finish(start, true);
      return;
    }
    int action = step.action;
    if (screen::keyPressed()) {
      if (screen::readKey() == key::Esc) action = kEndRestored;
    } else {
      screen::delay(std::max(step.delay, 0) * 10);
    }
    if (action == kEndRestored || action == kEndAsIs) {
      finish(start, action == kEndRestored);
      return;
    }
    keys = slideKeys(action, keys);
  }
}

}  // namespace

HelpshowCommand readHelpshowCommand(const std::vector<std::string>& args) {
  HelpshowCommand command;
  for (const std::string& arg : args) {
    const std::string upper = core::upperCase(arg);
    if (upper == "/C") {
      command.clearScreen = true;
    } else if (upper == "/?" || upper == "--HELP" || upper == "-H") {  // as a Linux user asks
      command.helpFile.clear();
      break;
    } else if (command.helpFile.empty()) {
      command.helpFile = arg;
    } else {
      command.slideFile = arg;
    }
  }
  return command;
}

bool hasExtension(std::string_view name) {
  for (std::size_t i = name.size() >= 2 ? name.size() - 1 : 0; i-- > 0;) {
    const char c = name[i];
    if (c == '.') return true;
    if (c == ':' || c == '\\' || c == '/') return false;
  }
  return false;
}

std::string helpshowFileName(std::string_view typed, std::string_view extension) {
  const std::string suffix = hasExtension(typed) ? "" : std::string(extension);
  std::string upper = core::upperCase(typed) + suffix;
  if (screen::fileExists(upper)) return upper;
  return std::string(typed) + suffix;
}

bool prepareHelpshow(const std::vector<std::string>& args, HelpshowRun& run, std::string& output) {
  run.command = readHelpshowCommand(args);
  if (run.command.helpFile.empty()) {
    for (const std::string_view line : kHelpshowUsage) output += std::string(line) + "\n";
    return false;
  }
  run.helpFile = helpshowFileName(run.command.helpFile, ".hlp");
  if (run.command.slideFile.empty()) return true;
  run.slideFile = helpshowFileName(run.command.slideFile, ".shw");
  if (!run.slides.open(run.slideFile)) {
    output += std::string(kSlideFileError) + run.slideFile + "\n";
    return false;
  }
  return true;
}

int runHelpshow(HelpshowRun& run, platform::Device& device) {
  screen::monochrome = false;
  screen::attachDevice(device);
  screen::initPopups();
  int code = 0;
  try {
    initHelp();
    viewer.printLinkOn = kEmphasisOn;
    viewer.printLinkOff = kEmphasisOff;
    const StartScreen start{screen::textAttr, screen::whereY() - 1};
    if (run.command.slideFile.empty())
      interactive(run, start);
    else
      slideShow(run, start);
  } catch (const platform::ProgramExit& exit) {
    run.exitMessage = exit.message;
    code = exit.code;
  }
  screen::present();
  return code;
}

std::vector<Key> slideKeys(int action, const std::vector<Key>& previous) {
  // The key of each action 1..13.
  static constexpr Key kActionKeys[] = {
      key::Enter, key::Home, key::End,      key::Up,       key::Down,      key::Left, key::Right,
      key::PgUp,  key::PgDn, key::CtrlPgUp, key::CtrlPgDn, key::Backspace, key::F1};
  if (action < 1 || action > static_cast<int>(std::size(kActionKeys))) return previous;
  return {kActionKeys[action - 1]};
}

}  // namespace vexa::help
