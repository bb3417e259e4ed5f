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

#include "batch/batch_messages.h"
#include "batch/ordered_jobs.h"
#include "fit/problem.h"
#include "platform/processors.h"
#include "plot/graph_settings.h"

namespace vexa::batch {

namespace {

// The records of one job, on the heap: a problem holds its table of 2000 data pairs.
struct OwnRecords {
  fit::Problem problem;
  plot::GraphSettings graph;
  Records records() { return {problem, graph}; }
};

// The streams of one job: what it writes is kept for its turn.
BatchStreams jobStreams(const BatchStreams& streams, JobOutcome& outcome) {
  BatchStreams job;
  job.out = [&outcome](std::string_view text) {
    outcome.out += text;
    return true;
  };
  job.err = [&outcome](std::string_view text) { outcome.err += text; };
  job.milliseconds = streams.milliseconds;
  job.outputWaitMs = streams.outputWaitMs;
  return job;  // errIsTerminal false: no progress line of its own
}

JobOutcome solveOne(const BatchOptions& options, const std::string& file,
                    const BatchStreams& streams) {
  JobOutcome outcome;
  BatchOptions one = options;
  one.file = file;
  one.files = {file};
  if (!one.json) outcome.out = "==> " + file + " <==\r\n";
  const BatchStreams job = jobStreams(streams, outcome);
  const auto records = std::make_unique<OwnRecords>();
  outcome.code = runProblem(one, job, records->records());
  return outcome;
}

}  // namespace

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
    if (!run.add([&options, &streams, file] { return solveOne(options, file, streams); })) break;
  }
  run.finish();
  return end.code();
}

}  // namespace vexa::batch
