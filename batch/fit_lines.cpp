// --fit-lines: a job for each line, each read into the options of a fit whose rows are the
// line's own, then run as --fit runs.
#include "batch/fit_lines.h"

#include <algorithm>
#include <cstdint>
#include <ios>
#include <istream>
#include <string_view>
#include <vector>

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

// Lines are fitted in groups, one job each: a job for every line would cost the threads more in
// handing it on than its fit, and a write for every result more than the fit. A group takes
// the lines that are there already, up to these bounds, so a stream whose lines come slowly is
// still answered line by line.
constexpr std::size_t kGroupLines = 32;
constexpr std::size_t kGroupBytes = 1u << 18;

struct Line {
  std::string text;
  std::int64_t number;
};

// The outcomes of a group's lines, one after another, as writeOutcomes would write them.
JobOutcome fitGroup(const std::vector<Line>& lines, const BatchOptions& defaults,
                    const BatchStreams& streams) {
  JobOutcome group;
  for (const Line& line : lines) {
    JobOutcome one = fitOneLine(line.text, line.number, defaults, streams);
    group.out += one.out;
    group.err += one.err;
    group.code = std::max(group.code, one.code);
  }
  return group;
}

}  // namespace

int fitLines(const BatchOptions& options, const BatchStreams& streams) {
  RunEnd end;
  OrderedJobs run(
      options.jobs.value_or(platform::usableProcessors()),
      [&](std::vector<JobOutcome>& outcomes) { return writeOutcomes(streams, outcomes, end); });
  platform::StandardInput input;
  std::istream in(&input);
  std::vector<Line> group;
  std::size_t groupBytes = 0;
  const auto handOn = [&] {
    const bool added = run.add([&options, &streams, lines = std::move(group)] {
      return fitGroup(lines, options, streams);
    });
    group = {};
    groupBytes = 0;
    return added;
  };
  bool stopped = false;
  std::string text;
  std::int64_t number = 0;
  while (!stopped && std::getline(in, text)) {
    ++number;
    if (!blank(text)) {
      groupBytes += text.size();
      group.push_back({std::move(text), number});
      text = {};
    }
    if (!group.empty() &&
        (group.size() >= kGroupLines || groupBytes >= kGroupBytes || !input.holdsLine()))
      stopped = !handOn();
  }
  const bool unread = in.bad();
  if (!stopped && !group.empty()) handOn();
  run.finish();
  if (unread) {
    complain(streams, "standard input", "cannot be read to its end: " + errorText());
    end.highest = std::max(end.highest, exit_code::kUnreadable);
  }
  return end.code();
}

}  // namespace vexa::batch
