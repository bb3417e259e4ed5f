// A run of vexa without the screen: a saved problem solved, tabulated or drawn from the command
// line, for scripts and pipelines. It never opens the terminal and reads no keys.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/command_line.h"
#include "batch/records.h"

namespace vexa::batch {

// The exit codes of a run without the screen.
namespace exit_code {
constexpr int kOk = 0;
constexpr int kOutputFailed = 1;  // standard output, a saved problem or a picture not written
constexpr int kUsage = 2;         // a command line that cannot be run
constexpr int kUnreadable = 3;    // the data file cannot be read
constexpr int kNotDataFile = 4;   // its first line is not the data file's header
constexpr int kSyntaxError = 5;   // the function does not compile
constexpr int kNoMarkedConstants = 6;
constexpr int kEvaluationError = 7;
constexpr int kIterationLimit = 8;
constexpr int kRangeGiveUp = 9;   // the solver left the range ten times
constexpr int kGraphFailed = 10;  // the plot engine refused the graph's settings
constexpr int kPolishShort = 11;  // --refine: the polish stopped short of a minimum
constexpr int kDataDropped = 12;  // the file held more constants or pairs than a problem keeps
constexpr int kNoData = 13;       // a fit of a problem without data pairs
}  // namespace exit_code

// How long a run waits for an output that takes no bytes (a FIFO without a reader, a printer
// device off line) before it gives the output up.
constexpr int kOutputWaitSeconds = 30;

// The last message a run wrote (complain in batch_messages.h): what it is about (a file, an
// option) and what is wrong.
struct Complaint {
  std::string subject;
  std::string text;
};

// Where a run writes. Tests collect the texts; main uses standardStreams.
struct BatchStreams {
  std::function<bool(std::string_view)> out;     // standard output; false when the write failed
  std::function<void(std::string_view)> err;     // standard error
  bool errIsTerminal = false;                    // a progress line is drawn only on a terminal
  std::function<std::int64_t()> milliseconds;    // a steady clock, for the progress line's rate
  int outputWaitMs = kOutputWaitSeconds * 1000;  // the give-up time of a stalled output
  Complaint* lastComplaint = nullptr;            // when set, takes each message as it is written
};

// The process's own standard output and error and a steady clock.
BatchStreams standardStreams();

// Runs the command line args (without the program's name; isBatchCommandLine(args) holds) and
// returns the exit code. Every output is written whole or not at all: the report or table in
// one write to `out`, a saved problem or a picture through a new file renamed over the old.
int runBatch(const std::vector<std::string>& args, const BatchStreams& streams);

// One problem of a run, on the records given (runBatch gives a run of one problem the
// program's own): the problem read (or made, for --fit), the settings of the command line, the
// compile and the action. Returns its exit code. With --json a problem that ends without a
// result writes its line all the same (problemErrorJson, batch_json.h).
int runProblem(const BatchOptions& options, const BatchStreams& streams, Records records);

}  // namespace vexa::batch
