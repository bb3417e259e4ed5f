// The row threads: each pass is published under a lock with its number; every thread, the
// caller's too, takes chunks from a shared counter until none is left.
#include "fit/row_threads.h"

#include <algorithm>

namespace vexa::fit {

RowThreads::RowThreads(int threads) {
  // The caller counts as one thread, so threads = 4 starts three workers, and 1, 0 or a negative
  // count starts none.
  const int others = std::max(threads, 1) - 1;
  workers_.reserve(static_cast<std::size_t>(others));
  // Numbering starts at 1 because run() takes chunks as worker 0.
  for (int i = 1; i <= others; ++i) workers_.emplace_back([this, i] { serve(i); });
}

RowThreads::~RowThreads() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  started_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void RowThreads::take(int worker) {
  for (;;) {
    int chunk;
    {
      const std::lock_guard lock(mutex_);
      if (next_ >= chunks_) return;
      chunk = next_++;
    }
    (*work_)(chunk, worker);
  }
}

void RowThreads::serve(int worker) {
  std::uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    // A pass published before this worker first waits is still noticed, since pass_ is then 1 and
    // seen 0.
    started_.wait(lock, [&] { return stopping_ || pass_ != seen; });
    if (stopping_) return;
    seen = pass_;
    // take() locks the same mutex for each chunk, so holding it here would deadlock.
    lock.unlock();
    take(worker);
    lock.lock();
    if (--busy_ == 0) finished_.notify_one();
  }
}

void RowThreads::run(int chunks, const std::function<void(int, int)>& work) {
  {
    const std::lock_guard lock(mutex_);
    work_ = &work;
    chunks_ = chunks;
    next_ = 0;
    // Counts workers, not chunks: even a worker that gets no chunk must report back before run()
    // returns.
    busy_ = static_cast<int>(workers_.size());
    ++pass_;
  }
  started_.notify_all();
  take(0);
  std::unique_lock lock(mutex_);
  // An exhausted counter only means that every chunk was taken; others may still be working
  // through the caller's work.
  finished_.wait(lock, [&] { return busy_ == 0; });
  work_ = nullptr;
}

void forEachChunk(RowThreads* threads, int chunks, const std::function<void(int, int)>& work) {
  if (threads != nullptr && threads->count() > 1 && chunks > 1) {
    threads->run(chunks, work);
    return;
  }
  for (int c = 0; c < chunks; ++c) work(c, 0);
}

}  // namespace vexa::fit
