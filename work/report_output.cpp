// Reports on the screen and the output channel.
#include "work/report_output.h"

#include "help/context_help.h"
#include "platform/keys.h"
#include "screen/console.h"
#include "screen/screen_save.h"
#include "work/main_screen.h"
#include "work/output_channel.h"

namespace vexa::work {

namespace key = platform::key;

platform::Key checkInterrupt() {
  if (!screen::keyPressed()) return {};
  screen::readKey();
  screen::writeText("*** Interrupt.  Esc=Abort :  \b");
  const platform::Key k = screen::readKey();
  if (k == key::F1) help::contextHelp(help::kContextMain);
  screen::writeText("\r");
  screen::clearToEol();
  return k;
}

void ScreenReport::text(std::string_view text) { screen::writeText(text); }
void ScreenReport::lineEnd() { screen::writeText("\r\n"); }
void ScreenReport::errorText(std::string_view text) {
  screen::setColour(14);
  screen::writeText(text);
  screen::setColour(3);
}
bool ScreenReport::stopRequested() { return checkInterrupt() == key::Esc; }

void ChannelReport::text(std::string_view text) { channelWrite(text); }
void ChannelReport::lineEnd() { channelWrite("\r\n"); }
void ChannelReport::errorText(std::string_view text) { channelWrite(text); }
bool askToStop() {
  screen::ScreenSave shown;
  screen::saveScreen(shown);
  // The question borrows the whole line the cursor is on (the copy on the screen may have ended
  // far to its right) and gives it back with the rest of the screen.
  screen::writeText("\r");
  screen::clearToEol();
  const bool stop = checkInterrupt() == key::Esc;
  screen::restoreScreenAndFree(shown);
  return stop;
}

bool ChannelReport::stopRequested() { return screen::keyPressed() && askToStop(); }

void writeReportCopies(bool toChannel, std::string_view ending,
                       const std::function<void(fit::ReportSink&)>& write) {
  screen::setWindow(1, 1, 80, 25);
  screen::setColour(3);
  screen::clearWindow();
  ScreenReport screen;
  write(screen);
  if (!toChannel) return;
  ChannelReport channel;
  write(channel);
  channelWrite(ending);
  channelWrite(fit::kFormFeed);
  closeOutputChannel();
}

void waitAndRedraw() {
  screen::writeText("\r    Any key... ");
  screen::readKey();
  redrawMainScreen();
}

}  // namespace vexa::work
