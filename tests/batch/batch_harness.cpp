// The batch-mode harness of the app tests.
#include "tests/batch/batch_harness.h"

#include <string_view>

#include "batch/batch_run.h"

namespace vexa::testing {

Batch runBatch(const std::vector<std::string>& args, bool outFails, int outputWaitMs) {
  Batch b;
  batch::BatchStreams streams;
  streams.outputWaitMs = outputWaitMs;
  streams.out = [&](std::string_view text) {
    ++b.outWrites;
    if (outFails) return false;
    b.out += text;
    return true;
  };
  streams.err = [&](std::string_view text) { b.err += text; };
  b.code = batch::runBatch(args, streams);
  return b;
}

}  // namespace vexa::testing
