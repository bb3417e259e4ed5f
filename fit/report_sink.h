// Where a report or a table is written: the screen, the output channel, or a text kept in
// memory. The writers produce the same sequence of calls for each, so every copy of a report
// holds the same text.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vexa::fit {

class ReportSink {
 public:
  virtual ~ReportSink() = default;

  virtual void text(std::string_view text) = 0;
  virtual void lineEnd() = 0;
  // An evaluation error's text in place of a value (the screen shows it in colour 14).
  virtual void errorText(std::string_view text) = 0;
  // Asked after each listed line: true when the user asked the listing to stop.
  virtual bool stopRequested() = 0;

  // text right-aligned in width columns; a longer text is written whole.
  void field(std::string_view value, int width) {
    pad(value, width);
    text(value);
  }
  void errorField(std::string_view value, int width) {
    pad(value, width);
    errorText(value);
  }

 private:
  void pad(std::string_view value, int width) {
    if (static_cast<int>(value.size()) < width)
      text(std::string(static_cast<std::size_t>(width) - value.size(), ' '));
  }
};

// A report kept as text, with CR LF line ends and error texts inline; never asked to stop.
class TextReport : public ReportSink {
 public:
  void text(std::string_view t) override { out += t; }
  void lineEnd() override { out += "\r\n"; }
  void errorText(std::string_view t) override { out += t; }
  bool stopRequested() override { return false; }

  std::string out;
};

// Every copy on the output channel or a disk file ends with a form feed, so that a printer
// starts a new page.
inline constexpr std::string_view kFormFeed = "\f";

// A report's copy as the output channel and a disk file hold it: write(sink) once into memory
// with CR LF line ends, then `ending` and a form feed. Never asks to stop. expectedSize, when
// the caller knows about how long the text gets, saves the text's growing.
std::string reportCopy(std::string_view ending, const std::function<void(ReportSink&)>& write,
                       std::size_t expectedSize = 0);

}  // namespace vexa::fit
