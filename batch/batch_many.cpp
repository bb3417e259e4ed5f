// Many problems of one run: a job for each, on threads, each with records of its own.
//
// Threads rather than processes: a problem's steps touch no state of the program's but its two
// records (the problem and its graph settings), which each job has its own of, and the decode
// cache of the evaluator, which each thread has its own of; so many small problems cost no
// start of a process each, and the outcomes come back through memory, in order.
#include "batch/batch_many.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

#include "batch/batch_messages.h"
#include "batch/ordered_jobs.h"
#include "fit/problem.h"
#include "platform/processors.h"
#include "plot/graph_settings.h"

namespace vexa::batch {

namespace {

// The records of the jobs of a thread, on the heap: a problem holds its table of 2000 data
// pairs.
struct OwnRecords {
  fit::Problem problem;
  plot::GraphSettings graph;
};

}  // namespace

JobOutcome runJob(const BatchOptions& options, const BatchStreams& streams, std::string before) {
  JobOutcome outcome;
  outcome.out = std::move(before);
  BatchStreams job;
  job.out = [&outcome](std::string_view text) {
    outcome.out += text;
    return true;
  };
  job.err = [&outcome](std::string_view text) { outcome.err += text; };
  job.milliseconds = streams.milliseconds;
  job.outputWaitMs = streams.outputWaitMs;  // errIsTerminal false: no progress line of its own
  // Made once for each thread: a problem starts by resetting its record, and the graph
  // settings are set to a fresh record's.
  thread_local const auto records = std::make_unique<OwnRecords>();
  records->graph = plot::GraphSettings{};
  outcome.code = runProblem(options, job, {records->problem, records->graph});
  return outcome;
}

bool writeOutcomes(const BatchStreams& streams, std::vector<JobOutcome>& outcomes, RunEnd& end) {
  std::string out, err;
  for (JobOutcome& outcome : outcomes) {
    err += outcome.err;
    out += outcome.out;
    end.highest = std::max(end.highest, outcome.code);
  }
  if (!err.empty()) streams.err(err);
  if (out.empty() || writeOutput(streams, out)) return true;
  end.outputFailed = true;
  return false;
}

int solveMany(const BatchOptions& options, const BatchStreams& streams) {
  const int jobs = std::min(options.jobs.value_or(platform::usableProcessors()),
                            static_cast<int>(options.files.size()));
  RunEnd end;
  OrderedJobs run(jobs, [&](std::vector<JobOutcome>& outcomes) {
    return writeOutcomes(streams, outcomes, end);
  });
  for (const std::string& file : options.files) {
    const bool added = run.add([&options, &streams, file] {
      BatchOptions one = options;
      one.file = file;
      one.files = {file};
      return runJob(one, streams, one.json ? "" : "==> " + file + " <==\r\n");
    });
    if (!added) break;
  }
  run.finish();
  return end.code();
}

}  // namespace vexa::batch
