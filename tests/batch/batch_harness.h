// Runs vexa's batch mode from a test with its output and error streams collected.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vexa::testing {

// A batch run with its streams collected.
struct Batch {
  int code = -1;
  std::string out;
  std::string err;
  int outWrites = 0;
};

// Runs the batch mode with the command-line arguments args; with outFails every write to the
// output stream fails (a closed pipe or a full disk) and nothing is collected from it. An output
// that takes no bytes is given up after outputWaitMs.
Batch runBatch(const std::vector<std::string>& args, bool outFails = false,
               int outputWaitMs = 30000);

// Calls body with the file name of each example problem of examples/ (the .fit files, in order
// of their names), each time in a fresh current directory (TempTree) that holds a copy of it, and
// with the name in the trace of every failure.
void inEachExample(const std::function<void(const std::string& name)>& body);

}  // namespace vexa::testing
