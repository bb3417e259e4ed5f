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
  if (!ui::keyPressed()) return {};
  ui::readKey();
  ui::writeText("*** Interrupt.  Esc=Abort :  \b");
  const platform::Key k = ui::readKey();
  if (k == key::F1) help::contextHelp(help::kContextMain);
  ui::writeText("\r");
  ui::clearToEol();
  return k;
}

void ScreenReport::text(std::string_view text) { ui::writeText(text); }
void ScreenReport::lineEnd() { ui::writeText("\r\n"); }
void ScreenReport::errorText(std::string_view text) {
  ui::setColour(14);
  ui::writeText(text);
  ui::setColour(3);
}
bool ScreenReport::stopRequested() { return checkInterrupt() == key::Esc; }

void ChannelReport::text(std::string_view text) { channelWrite(text); }
void ChannelReport::lineEnd() { channelWrite("\r\n"); }
void ChannelReport::errorText(std::string_view text) { channelWrite(text); }
bool askToStop() {
  ui::ScreenSave shown;
  ui::saveScreen(shown);
  const bool stop = checkInterrupt() == key::Esc;
  ui::restoreScreenAndFree(shown);
  return stop;
}

bool ChannelReport::stopRequested() { return ui::keyPressed() && askToStop(); }

void writeReportCopies(bool toChannel, std::string_view ending,
                       const std::function<void(fit::ReportSink&)>& write) {
  ui::setWindow(1, 1, 80, 25);
  ui::setColour(3);
  ui::clearWindow();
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
  ui::writeText("\r    Any key... ");
  ui::readKey();
  redrawMainScreen();
}

}  // namespace vexa::work
