// Start-up of vexa, in its fixed order, and the way out.
#include "app/startup.h"

#include "app/fatal_report.h"
#include "core/text.h"
#include "fit/fatal_error.h"
#include "fit/problem.h"
#include "help/context_help.h"
#include "help/viewer.h"
#include "platform/display_drivers.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "platform/output_wait.h"
#include "plot/graph_settings.h"
#include "plot/key_poll.h"
#include "plot/plot_engine.h"
#include "screen/colours.h"
#include "screen/console.h"
#include "screen/popups.h"
#include "work/command_loop.h"
#include "work/data_editor.h"
#include "work/main_screen.h"

namespace vexa::app {

using work::drawFunctionLines;
using work::drawMainScreen;
using work::kFirstLineRow;
using work::kMessageRow;

namespace {

// Outlives runVexa so that the caller can fetch it through exitMessage(); the next run empties it
// first.
std::string g_exitMessage;

constexpr const char* kVersionLabel = VEXA_VERSION;

void readCommandLine(const std::vector<std::string>& args) {
  screen::monochrome = !args.empty() && core::upperCase(args[0]) == "/M";
  screen::windowColours =
      screen::monochrome ? screen::monoWindowColours : screen::colourWindowColours;
}

// Registers every linked driver; on a failure writes "<name>: <message>" and ends the program
// with exit code 1.
void registerDisplayDrivers() {
  std::string failure;
  if (platform::graphics::registerLinkedDrivers(failure)) return;
  g_exitMessage = failure;
  screen::writeText(g_exitMessage);
  platform::endProgram(1);
}

// The graphics kernel shows its pictures on the console's device, and the graph code polls the
// console's keyboard for its cancel checks.
void connectGraphics() {
  platform::graphics::setDisplayOutput(
      {[](const platform::Framebuffer& picture) { screen::device().presentGraphics(picture); },
       [] { screen::device().endGraphics(); }});
  plot::setKeyPoll([]() -> std::optional<platform::Key> {
    if (!screen::keyPressed()) return std::nullopt;
    return screen::readKey();
  });
}

// An output that keeps the program waiting where no screen asks its own question (a PNG file
// that is a FIFO nobody reads): Esc gives it up, other keys are dropped.
bool escapeWhileWaiting(int) {
  return screen::keyWithin(platform::kWaitStepMs) && screen::readKey() == platform::key::Esc;
}

void showBanner() {
  screen::setColour(14);
  screen::writeAt(std::string("Vexa ") + kVersionLabel, 29, kMessageRow);
  work::mainScreen.bannerShown = true;
}

}  // namespace

const std::string& exitMessage() { return g_exitMessage; }
void setExitMessage(const std::string& message) { g_exitMessage = message; }

int runVexa(const std::vector<std::string>& args, platform::Device& device,
            const std::function<void()>& afterReset) {
  g_exitMessage.clear();
  work::resetMainScreen();
  work::resetDataEditorView();
  screen::monochrome = false;
  screen::attachDevice(device);
  screen::initPopups();
  fit::setFatalErrorHandler([](std::string_view message) { reportFatalError(message); });
  screen::windowColours =
      screen::isColour() ? screen::colourWindowColours : screen::monoWindowColours;
  connectGraphics();
  plot::initPlotEngine();
  help::setHelpFilePath([] { return fit::problem.helpFilePath; });
  const platform::OutputWaitScope asking(escapeWhileWaiting);
  try {
    help::initHelp();
    readCommandLine(args);
    fit::problem.helpFilePath = "\\vexa\\vexa_s.hlp";
    screen::setWindow(1, 1, 80, 25);
    screen::clearWindow();
    registerDisplayDrivers();
    screen::fieldAttribute = screen::isColour() ? 0x30 : 0x70;
    fit::resetProblem(fit::problem);
    plot::resetGraphSettings(plot::graphSettings);
    if (afterReset) afterReset();
    drawMainScreen();
    drawFunctionLines();
    showBanner();
    screen::gotoXY(1, kFirstLineRow);
    work::commandLoop();
    screen::clearScreen(screen::startupAttr);
    screen::gotoXY(1, 22);
    screen::present();
    return 0;
  } catch (const platform::ProgramExit& exit) {
    if (!exit.message.empty()) g_exitMessage = exit.message;
    screen::present();
    return exit.code;
  }
}

}  // namespace vexa::app
