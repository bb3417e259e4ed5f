// The job queue of a run of many problems: outcomes in the order of the jobs whichever ends
// first, and a failed write that stops the jobs after it.
#include "batch/ordered_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

namespace vexa::batch {
namespace {

// Each job but the last waits for the one after it to end: they end last to first.
TEST(OrderedJobs, OutcomesComeInTheOrderOfTheJobs) {
  constexpr int kJobs = 6;
  std::vector<std::promise<void>> ended(kJobs);
  std::vector<std::shared_future<void>> after;
  for (auto& p : ended) after.push_back(p.get_future().share());
  std::vector<std::string> written;
  OrderedJobs jobs(kJobs, [&](std::vector<JobOutcome>& done) {
    for (const JobOutcome& o : done) written.push_back(o.out);
    return true;
  });
  for (int i = 0; i < kJobs; ++i) {
    ASSERT_TRUE(jobs.add([&, i] {
      if (i + 1 < kJobs) after[static_cast<std::size_t>(i + 1)].wait();
      ended[static_cast<std::size_t>(i)].set_value();
      return JobOutcome{std::to_string(i), "", i};
    }));
  }
  jobs.finish();
  EXPECT_EQ(written, (std::vector<std::string>{"0", "1", "2", "3", "4", "5"}));
}

TEST(OrderedJobs, AWriteThatFailsStopsTheJobsAfterIt) {
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    std::atomic<int> ran = 0;
    int writes = 0;
    OrderedJobs jobs(threads, [&](std::vector<JobOutcome>&) { return ++writes < 2; });
    int added = 0;
    while (added < 1000 && jobs.add([&] {
      ++ran;
      return JobOutcome{};
    }))
      ++added;
    jobs.finish();
    EXPECT_EQ(writes, 2);
    EXPECT_LT(added, 1000);
    EXPECT_LT(ran.load(), 1000);  // at most the window beyond the failure
  }
}

}  // namespace
}  // namespace vexa::batch
