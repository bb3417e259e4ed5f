// The batch-mode harness of the app tests.
#include "tests/app/batch_harness.h"

#include <string_view>

#include "app/batch_run.h"

namespace vexa::testing {

// Runs app::runBatch on args inside the test process and collects its exit code, its error text
// and its output; a write refused through outFails is counted but not kept.
Batch runBatch(const std::vector<std::string>& args, bool outFails, int outputWaitMs) {
  Batch b;
  app::BatchStreams streams;
  streams.outputWaitMs = outputWaitMs;
  streams.out = [&](std::string_view text) {
    ++b.outWrites;
    if (outFails) return false;
    b.out += text;
    return true;
  };
  streams.err = [&](std::string_view text) { b.err += text; };
  b.code = app::runBatch(args, streams);
  return b;
}

}  // namespace vexa::testing
