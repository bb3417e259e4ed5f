// The jobs in a window of slots: threads take the first slot not started, and whoever finishes
// the job at the front writes the outcomes that are done from there on.
#include "batch/ordered_jobs.h"

#include <algorithm>
#include <utility>

namespace vexa::batch {

namespace {
// Jobs waiting for a thread, for each thread: enough that none runs dry while the outcome at the
// front is a slow one, few enough that a stream's lines are answered as they come.
constexpr std::size_t kWaitingPerThread = 8;
}  // namespace

OrderedJobs::OrderedJobs(int threads, Emit emit)
    : emit_(std::move(emit)),
      window_(static_cast<std::size_t>(std::max(threads, 1)) * (kWaitingPerThread + 1)) {
  if (threads <= 1) return;
  threads_.reserve(static_cast<std::size_t>(threads));
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

OrderedJobs::~OrderedJobs() { finish(); }

bool OrderedJobs::add(Job job) {
  if (threads_.empty()) {
    if (failed_) return false;
    std::vector<JobOutcome> outcome(1);
    outcome[0] = job();
    failed_ = !emit_(outcome);
    return !failed_;
  }
  std::unique_lock lock(mutex_);
  roomFree_.wait(lock, [this] { return failed_ || slots_.size() < window_; });
  if (failed_) return false;
  slots_.push_back({std::move(job), {}, false});
  lock.unlock();
  jobAdded_.notify_one();  // one thread is enough for one job
  return true;
}

void OrderedJobs::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    jobAdded_.wait(lock,
                   [this] { return failed_ || closing_ || started_ < written_ + slots_.size(); });
    if (failed_) return;
    if (started_ == written_ + slots_.size()) return;  // closing, and every job taken
    // The slots before it may be written and dropped meanwhile: it is found by its number.
    const std::size_t number = started_++;
    Job job = std::move(slots_[number - written_].job);
    lock.unlock();
    JobOutcome outcome = job();
    lock.lock();
    Slot& slot = slots_[number - written_];
    slot.outcome = std::move(outcome);
    slot.done = true;
    emitReady(lock);
  }
}

void OrderedJobs::emitReady(std::unique_lock<std::mutex>& lock) {
  if (emitting_) return;  // the thread writing goes on to this one
  emitting_ = true;
  std::vector<JobOutcome> ready;
  while (!failed_ && !slots_.empty() && slots_.front().done) {
    while (!slots_.empty() && slots_.front().done) {
      ready.push_back(std::move(slots_.front().outcome));
      slots_.pop_front();
      ++written_;
    }
    // add waits for room; woken when half the window is free, it adds the jobs of that half
    // in one go rather than a wake for each.
    if (slots_.size() <= window_ / 2) roomFree_.notify_one();
    lock.unlock();
    const bool written = emit_(ready);
    ready.clear();
    lock.lock();
    failed_ = failed_ || !written;
  }
  emitting_ = false;
  // A failure ends the run: whoever waits goes.
  if (failed_) {
    roomFree_.notify_all();
    jobAdded_.notify_all();
  }
}

void OrderedJobs::finish() {
  if (threads_.empty()) return;
  {
    std::unique_lock lock(mutex_);
    closing_ = true;
    jobAdded_.notify_all();
  }
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

}  // namespace vexa::batch
