// The passes over the rows of a fit of many rows, shared among threads. The rows are cut into
// chunks of kChunkRows whatever the number of threads; each chunk's part of a pass (a partial
// sum, its rows' residuals, the triangle its derivatives fold into) is worked out on its own,
// and the parts are combined in chunk order, so that a fit gives the same bits on one thread
// as on sixteen. Fits of at most kChunkedRows rows, the screen's among them, keep their sums
// row after row.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "fit/problem.h"

namespace vexa::fit {

constexpr int kChunkRows = 4096;
constexpr int kChunkedRows = MAX_DATA_PAIRS;

// The chunks of `rows` rows: the last may be short.
constexpr int chunkCount(int rows) { return (rows + kChunkRows - 1) / kChunkRows; }

// Threads that share the chunks of each pass, the caller's among them. Made once for a fit (a
// pass over a million rows takes milliseconds, a thread's start tens of microseconds), and
// idle between passes.
class RowThreads {
 public:
  // threads in all, the caller's included (at least 1: then no thread is started).
  explicit RowThreads(int threads);
  ~RowThreads();
  RowThreads(const RowThreads&) = delete;
  RowThreads& operator=(const RowThreads&) = delete;

  int count() const { return static_cast<int>(workers_.size()) + 1; }

  // work(chunk, worker) once for every chunk 0 .. chunks - 1, spread over the threads; worker
  // (0 .. count() - 1) tells them apart, for working memory of their own. Returns when all are
  // done.
  void run(int chunks, const std::function<void(int chunk, int worker)>& work);

 private:
  void serve(int worker);
  void take(int worker);

  std::mutex mutex_;
  std::condition_variable started_, finished_;
  const std::function<void(int, int)>* work_ = nullptr;
  int chunks_ = 0;
  int next_ = 0;            // the next chunk to take
  int busy_ = 0;            // workers still on this pass
  std::uint64_t pass_ = 0;  // counts the passes, so a worker knows a new one
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// work(chunk, worker) for every chunk: on threads when they are given, else on the caller's
// (worker 0), in chunk order.
void forEachChunk(RowThreads* threads, int chunks,
                  const std::function<void(int chunk, int worker)>& work);

// The workers a pass on threads has: count(), or 1 without threads.
inline int workerCount(const RowThreads* threads) {
  return threads == nullptr ? 1 : threads->count();
}

}  // namespace vexa::fit
