// The progress line on standard error.
#include "batch/batch_progress.h"

#include <chrono>

#include "core/real_format.h"

namespace vexa::batch {

std::string progressText(const fit::Problem& p, const fit::FitRun& run) {
  std::string line = "iteration " + std::to_string(run.iteration);
  line += fit::isFunctionFit(p.fitType) ? "   SSQ err = " : "   f value = ";
  line += core::panelNumber(run.shownValue, p.realFormat);
  if (run.iteration > 0) line += "   spread = " + core::panelNumber(run.spread, p.realFormat);
  line += "   tol = " + core::panelNumber(p.tol, p.realFormat);
  return line;
}

// lastDrawn_ is set by now(), which reads streams_, so streams_ must stay declared before it. Both
// arguments are kept by reference and must outlive the line.
ProgressLine::ProgressLine(const fit::Problem& p, const BatchStreams& streams)
    : problem_(p), streams_(streams), lastDrawn_(now()) {}

std::int64_t ProgressLine::now() const {
  // A clock supplied by the streams goes first; the fallback is steady, so setting the system time
  // cannot upset the interval.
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
  // Measured before the padding: 60 characters after 64 get 4 blanks, and 60 is kept.
  const std::size_t length = line.size();
  // Blanks over the rest of a longer line drawn before.
  if (length < shownLength_) line.append(shownLength_ - length, ' ');
  streams_.err("\r" + line);
  shownLength_ = length;
}

void ProgressLine::finish() {
  // Zero means nothing is on show, so a second call writes nothing.
  if (shownLength_ == 0) return;
  streams_.err("\r" + std::string(shownLength_, ' ') + "\r");
  shownLength_ = 0;
}

}  // namespace vexa::batch
