// --fit-lines: a job for each line, each read into the options of a fit whose rows are the
// line's own, then run as --fit runs.
#include "batch/fit_lines.h"

#include <algorithm>
#include <cstdint>
#include <ios>
#include <istream>
#include <string_view>

#include "batch/batch_json.h"
#include "batch/batch_many.h"
#include "batch/batch_messages.h"
#include "batch/fit_line_reader.h"
#include "batch/ordered_jobs.h"
#include "platform/processors.h"
#include "platform/standard_streams.h"

namespace vexa::batch {

namespace {

JobOutcome fitOneLine(const std::string& text, std::int64_t number, const BatchOptions& defaults,
                      const BatchStreams& streams) {
  JobOutcome outcome;
  BatchOptions options = defaults;
  options.action = BatchAction::Fit;
  options.json = true;
  options.line = number;
  options.jobs = 1;       // the lines are what runs at once
  options.refine = true;  // as every fit of columns is
  options.file = "line " + std::to_string(number);
  std::string error;
  if (const int code = readFitLine(text, options, error)) {
    outcome.code = code;
    outcome.err = "vexa: " + options.file + ": " + error + "\n";
    outcome.out = problemErrorJson(jsonName(options), code, error);
    return outcome;
  }
  return runJob(options, streams);
}

bool blank(const std::string& text) { return text.find_first_not_of(" \t\r") == std::string::npos; }

}  // namespace

int fitLines(const BatchOptions& options, const BatchStreams& streams) {
  RunEnd end;
  OrderedJobs run(
      options.jobs.value_or(platform::usableProcessors()),
      [&](std::vector<JobOutcome>& outcomes) { return writeOutcomes(streams, outcomes, end); });
  platform::StandardInput input;
  std::istream in(&input);
  std::string text;
  std::int64_t number = 0;
  while (std::getline(in, text)) {
    ++number;
    if (blank(text)) continue;
    if (!run.add([&options, &streams, text = std::move(text), number] {
          return fitOneLine(text, number, options, streams);
        }))
      break;
    text = {};
  }
  const bool unread = in.bad();
  run.finish();
  if (unread) {
    complain(streams, "standard input", "cannot be read to its end: " + errorText());
    end.highest = std::max(end.highest, exit_code::kUnreadable);
  }
  return end.code();
}

}  // namespace vexa::batch
