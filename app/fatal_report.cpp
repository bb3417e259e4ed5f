// The fatal-error path of vexa.
#include "app/fatal_report.h"

#include <string>

#include "app/startup.h"
#include "platform/device.h"
#include "screen/console.h"
#include "work/output_channel.h"

namespace vexa::app {

void reportFatalError(std::string_view message) {
  const std::string text = "Fatal Error: " + std::string(message);
  screen::setColour(14);
  screen::writeText("\r\n" + text);
  if (work::outputChannel.isOpen) {
    work::channelWrite("\r\n" + text + "\r\n");
    work::closeOutputChannel();
  }
  // The terminal is given back on the way out, so the message is repeated on standard error.
  setExitMessage(text);
  // A failure: exit code 1, not the 0 of a normal quit.
  platform::endProgram(1);
}

}  // namespace vexa::app
