// The progress line on standard error.
#include "app/batch_progress.h"

#include <chrono>

#include "screen/real_format.h"

namespace vexa::app {

namespace {

// A number as the progress panel shows it: zeros stripped, cut to 21 characters.
std::string panelNumber(const fit::Problem& p, Real value) {
  std::string text = ui::formatReal(value, 0, p.realFormat, true);
  if (text.size() > 21) text.resize(21);
  return text;
}

}  // namespace

std::string progressText(const fit::Problem& p, const fit::FitRun& run) {
  std::string line = "iteration " + std::to_string(run.iteration);
  line += fit::isFunctionFit(p.fitType) ? "   SSQ err = " : "   f value = ";
  line += panelNumber(p, run.shownValue);
  // Iteration 0 is shown without a spread.
  if (run.iteration > 0) line += "   spread = " + panelNumber(p, run.spread);
  line += "   tol = " + panelNumber(p, p.tol);
  return line;
}

// Counting starts at construction, so a search shorter than kInterval draws no line. now() reads
// streams_, which therefore has to be declared before lastDrawn_.
ProgressLine::ProgressLine(const fit::Problem& p, const BatchStreams& streams)
    : problem_(p), streams_(streams), lastDrawn_(now()) {}

// A clock supplied with the streams takes precedence. The fallback is the steady clock, which does
// not jump when the system time is set.
std::int64_t ProgressLine::now() const {
  if (streams_.milliseconds) return streams_.milliseconds();
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void ProgressLine::update(const fit::FitRun& run) {
  if (!streams_.errIsTerminal) return;
  const std::int64_t t = now();
  if (t - lastDrawn_ < kInterval) return;
  lastDrawn_ = t;
  std::string line = progressText(problem_, run);
  // Taken before the padding: after a line of 60 characters, one of 52 gets 8 blanks, and 52 is
  // what the next update compares with.
  const std::size_t length = line.size();
  // Blanks over the rest of a longer line drawn before.
  if (length < shownLength_) line.append(shownLength_ - length, ' ');
  streams_.err("\r" + line);
  shownLength_ = length;
}

// Blanks out the line and returns to its start, so that later messages begin on an empty line. A
// second call does nothing.
void ProgressLine::finish() {
  if (shownLength_ == 0) return;
  streams_.err("\r" + std::string(shownLength_, ' ') + "\r");
  shownLength_ = 0;
}

}  // namespace vexa::app
