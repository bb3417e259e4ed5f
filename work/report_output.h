// Writing reports and tables on the screen and to the output channel, and the keyboard check
// that lets the user stop a listing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "fit/report_sink.h"
#include "platform/keys.h"

namespace vexa::work {

// Returns Key{} (no key) at once when no key is waiting. Otherwise reads the waiting key,
// writes "*** Interrupt.  Esc=Abort :  " at the cursor, reads one more key and removes the
// prompt again (carriage return, line cleared). Returns that key, F1 after showing the help
// page.
platform::Key checkInterrupt();

// checkInterrupt's question over the screen as it is, which comes back as it was afterwards:
// true when it was answered with Esc. For the channel's copy and its waits, which come when the
// screen's copy is complete and may borrow its last line.
bool askToStop();

// The report on the screen: window output at the cursor, CR LF line ends, error texts in
// colour 14; Esc at checkInterrupt stops the listing.
class ScreenReport : public fit::ReportSink {
 public:
  void text(std::string_view text) override;
  void lineEnd() override;
  void errorText(std::string_view text) override;
  bool stopRequested() override;
};

// The same report to the open output channel, with CR LF line ends; the keyboard is checked
// as on the screen, so printing can be stopped too.
class ChannelReport : public fit::ReportSink {
 public:
  void text(std::string_view text) override;
  void lineEnd() override;
  void errorText(std::string_view text) override;
  bool stopRequested() override;
};

// A report command's copies: on the cleared screen in colour 3 and, when toChannel (the output
// channel is open), once more to the channel followed by `ending` and a form feed, after
// which the channel is closed. write(sink) writes one copy.
void writeReportCopies(bool toChannel, std::string_view ending,
                       const std::function<void(fit::ReportSink&)>& write);

// The end of a report command: "    Any key... " from column 1 of the cursor's row, a key, and
// the main screen drawn again.
void waitAndRedraw();

}  // namespace vexa::work
