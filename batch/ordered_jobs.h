// Many problems of one run worked on at once, their results written in the order they were
// given, whichever ends first: the threads of `vexa --solve A.fit B.fit ...` and --fit-lines.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vexa::batch {

// What one job leaves to be written: its standard output and error, and its exit code.
struct JobOutcome {
  std::string out;
  std::string err;
  int code = 0;
};

class OrderedJobs {
 public:
  using Job = std::function<JobOutcome()>;
  // Writes outcomes, in the order of the jobs: those that are done at the front, together, so
  // that a stream of small jobs is written in few pieces. False when it could not, which ends
  // the run: no job starts after it and the outcomes still to come are dropped.
  using Emit = std::function<bool(std::vector<JobOutcome>&)>;

  // threads jobs run at once (at least 1; with 1 each job runs within add, on the caller's
  // thread); at most a few times as many wait, so that a stream of jobs is taken as it comes
  // and holds no more memory than they need.
  OrderedJobs(int threads, Emit emit);
  ~OrderedJobs();
  OrderedJobs(const OrderedJobs&) = delete;
  OrderedJobs& operator=(const OrderedJobs&) = delete;

  // Adds a job behind the others, waiting while the window of jobs is full. False once an
  // outcome could not be written: the job is not run, and neither is any after it.
  bool add(Job job);

  // Waits for the jobs added, their outcomes written, and ends the threads.
  void finish();

 private:
  struct Slot {
    Job job;
    JobOutcome outcome;
    bool done = false;
  };

  void work();
  // Writes the outcomes at the head that are done, one thread at a time; the lock is held on
  // entry and on return, and let go while each is written.
  void emitReady(std::unique_lock<std::mutex>& lock);

  Emit emit_;
  std::size_t window_;
  std::mutex mutex_;
  std::condition_variable jobAdded_;  // the threads wait for a job (or the end)
  std::condition_variable roomFree_;  // add waits for room in the window
  std::deque<Slot> slots_;            // the jobs from the first whose outcome is not written yet
  std::size_t written_ = 0;           // jobs whose outcome is written: the number of slots_.front()
  std::size_t started_ = 0;           // jobs a thread has taken, counted from the first of all
  bool emitting_ = false;
  bool failed_ = false;
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace vexa::batch
