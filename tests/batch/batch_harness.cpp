// The batch-mode harness of the app tests.
#include "tests/batch/batch_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "batch/batch_run.h"
#include "tests/support/temp_tree.h"

namespace vexa::testing {

// The lambdas hold references to b and streams is local, so nothing may write through them once
// batch::runBatch has returned.
Batch runBatch(const std::vector<std::string>& args, bool outFails, int outputWaitMs) {
  Batch b;
  batch::BatchStreams streams;
  streams.outputWaitMs = outputWaitMs;
  streams.out = [&](std::string_view text) {
    // Counted before the outcome is chosen, so a write that fails counts as well.
    ++b.outWrites;
    if (outFails) return false;
    b.out += text;
    return true;
  };
  streams.err = [&](std::string_view text) { b.err += text; };
  b.code = batch::runBatch(args, streams);
  return b;
}

void inEachExample(const std::function<void(const std::string& name)>& body) {
  namespace fs = std::filesystem;
  std::vector<fs::path> examples;
  for (const auto& entry : fs::directory_iterator(VEXA_EXAMPLES_DIR))
    if (entry.path().extension() == ".fit") examples.push_back(entry.path());
  // directory_iterator gives no fixed order.
  std::sort(examples.begin(), examples.end());
  for (const fs::path& example : examples) {
    const std::string name = example.filename().string();
    SCOPED_TRACE(name);
    const TempTree tree;
    // The example is read after TempTree has changed the current directory, so VEXA_EXAMPLES_DIR
    // must be a path that holds from there too.
    tree.file(name, fileText(example.string()));
    body(name);
  }
}

}  // namespace vexa::testing
