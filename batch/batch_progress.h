// The progress line of a search run from the command line: the iteration, the sum of squares
// (or f) and the spread against the tolerance, on standard error, redrawn in place.
#pragma once

#include <cstdint>
#include <string>

#include "batch/batch_run.h"
#include "fit/fit_run.h"
#include "fit/problem.h"

namespace vexa::batch {

// The line's text for run: what the progress panel shows, on one line.
std::string progressText(const fit::Problem& p, const fit::FitRun& run);

class ProgressLine {
 public:
  // Draws nothing unless streams.errIsTerminal.
  ProgressLine(const fit::Problem& p, const BatchStreams& streams);

  // Redraws the line for run when at least kInterval has passed since the search started or
  // the line was last drawn, so it changes at most about ten times a second.
  void update(const fit::FitRun& run);

  // Removes the line, when one was drawn, so that the messages after it start a clean line.
  void finish();

  static constexpr std::int64_t kInterval = 100;  // milliseconds

 private:
  std::int64_t now() const;

  const fit::Problem& problem_;
  const BatchStreams& streams_;
  std::int64_t lastDrawn_;
  std::size_t shownLength_ = 0;
};

}  // namespace vexa::batch
