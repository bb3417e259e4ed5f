// A run without the screen: the command line, the data file read as ^R reads it, the settings
// of the command line, the compile, then the action.
#include "batch/batch_run.h"

#include <cerrno>
#include <istream>
#include <optional>
#include <streambuf>

#include "batch/batch_fit.h"
#include "batch/batch_graph.h"
#include "batch/batch_json.h"
#include "batch/batch_many.h"
#include "batch/batch_messages.h"
#include "batch/batch_solve.h"
#include "batch/command_line.h"
#include "batch/fit_lines.h"
#include "files/data_file.h"
#include "fit/compiler.h"
#include "fit/polish.h"
#include "fit/problem.h"
#include "fit/table_report.h"
#include "platform/graphics.h"
#include "platform/host_files.h"
#include "platform/output_wait.h"
#include "platform/standard_streams.h"
#include "plot/graph_settings.h"
#include "plot/key_poll.h"
#include "plot/plot_engine.h"

namespace vexa::batch {

namespace {

constexpr const char* kVersion = VEXA_VERSION;

constexpr std::size_t kMaxDataFileBytes = 16u << 20;

// Reads the whole file into text. False with the reason in `why`. A pipe may bring the file
// (vexa --solve /dev/stdin), a FIFO that nobody writes is empty rather than waited for, and a
// device such as /dev/zero that never ends stops at a size no data file comes near.
bool readWholeFile(const std::string& file, std::string& text, std::string& why) {
  if (platform::readWholeFile(file, kMaxDataFileBytes, text)) {
    if (!text.empty()) return true;
    why = "it is empty";
    return false;
  }
  if (errno == EISDIR)
    why = "is a directory";
  else if (errno == EFBIG)
    why = "it is larger than any data file (over 16 MiB)";
  else
    why = errorText();
  return false;
}

// A text as a stream, read where it lies.
class TextStreamBuffer : public std::streambuf {
 public:
  explicit TextStreamBuffer(std::string& text) {
    setg(text.data(), text.data(), text.data() + text.size());
  }
};

// The records as start-up leaves them, then the data file read into them as ^R reads it.
int loadProblem(const std::string& file, const BatchStreams& streams, Records records,
                files::DataFileLosses& losses) {
  fit::Problem& problem = records.problem;
  fit::resetProblem(problem);
  plot::resetGraphSettings(records.graph);
  std::string text, why;
  if (!readWholeFile(file, text, why)) {
    complain(streams, file, "cannot be read: " + why);
    return exit_code::kUnreadable;
  }
  TextStreamBuffer buffer(text);
  std::istream in(&buffer);
  const files::DataFileRead read = files::readDataText(in, problem, records.graph, &losses);
  if (read == files::DataFileRead::NotDataFile) {
    complain(streams, file,
             "not a Vexa data file (its first line is not \"" +
                 std::string(files::kDataFileHeader) + "\")");
    return exit_code::kNotDataFile;
  }
  problem.dataFileName = file;
  if (read == files::DataFileRead::Stopped)
    complain(streams, file,
             "warning: the file ends early or holds a number that cannot be read; what follows "
             "it keeps its start values");
  const auto passedOver = [&](int lost, int kept, const char* what) {
    if (lost > 0)
      complain(streams, file,
               "warning: only the first " + std::to_string(kept) + " of its " +
                   std::to_string(kept + lost) + " " + what +
                   " were read (a problem holds no more)");
  };
  passedOver(losses.constants, fit::MAX_CONSTANTS, "constants");
  passedOver(losses.pairs, fit::MAX_DATA_PAIRS, "data pairs");
  return exit_code::kOk;
}

// The settings of the command line over those of the file and the defaults. The options of
// the search form are for the types that have one.
int applySettings(const BatchOptions& options, const BatchStreams& streams, fit::Problem& problem) {
  if (options.fitType) problem.fitType = static_cast<fit::FitType>(*options.fitType);
  if (options.maxIter) problem.maxIter = *options.maxIter;
  if (options.tolDigit) fit::setTolDigit(problem, *options.tolDigit);
  if (options.decimals) problem.realFormat.decimals = static_cast<std::int16_t>(*options.decimals);
  if (options.format) problem.realFormat.kind = *options.format;

  const int type = static_cast<int>(problem.fitType);
  const auto refuse = [&](const char* option, const char* types) {
    complain(streams, option,
             std::string("is for fit ") + types + "; the problem's type of fit is " +
                 std::to_string(type) + " (see --fit-type)");
    return exit_code::kUsage;
  };
  if (fit::isFunctionFit(problem.fitType)) {
    if (options.start) return refuse("--start", "types 2 to 4");
    if (options.rangeMin) return refuse("--range", "types 2 to 4");
  }
  if (options.target && problem.fitType != fit::FitType::Solve) return refuse("--target", "type 4");
  if (options.refine && !fit::isFunctionFit(problem.fitType))
    return refuse("--refine", "types 0 and 1");
  return exit_code::kOk;
}

// Compiles the function into program; a syntax error is shown with the line and a mark under
// the faulty character, after the name of where the function came from.
int compileProblem(const std::string& file, const BatchStreams& streams, fit::Problem& problem,
                   fit::Program& program) {
  fit::ErrorPosition where;
  const int error = fit::compileText(problem, problem.functionLines, program, where);
  if (error == fit::kNoSyntaxError) return exit_code::kOk;
  std::string message = "syntax error in the function";
  if (where.column > 0)
    message +=
        " at line " + std::to_string(where.line) + ", column " + std::to_string(where.column);
  message += ": " + std::string(fit::syntaxErrorMessage(error));
  complain(streams, file, message);
  if (where.column > 0 && where.line >= 1 && where.line <= fit::FUNCTION_LINES) {
    const std::string& line = problem.functionLines[static_cast<std::size_t>(where.line - 1)];
    streams.err("    " + line + "\n    " +
                std::string(static_cast<std::size_t>(where.column - 1), ' ') + "^\n");
  }
  return exit_code::kSyntaxError;
}

// --table: the evaluation table of ^Y as its disk copy holds it.
int tabulate(const BatchOptions& options, const BatchStreams& streams, fit::Problem& problem,
             const fit::Program& program) {
  problem.evalFrom = options.tableFrom;
  problem.evalTo = options.tableTo;
  problem.evalSteps = options.tableSteps;
  const std::string text =
      fit::evaluationTableCopy(problem, program, fit::tableSteps(problem.evalSteps));
  return writeOutput(streams, text) ? exit_code::kOk : exit_code::kOutputFailed;
}

// Runs the action on the problem read.
int runAction(const BatchOptions& options, const BatchStreams& streams, Records records,
              const fit::Program& program) {
  switch (options.action) {
    case BatchAction::Solve: return solveProblem(options, streams, records, program);
    case BatchAction::Fit: return fitColumns(options, streams, records, program);
    case BatchAction::Table: return tabulate(options, streams, records.problem, program);
    case BatchAction::Graph: return drawProblemGraph(options, streams, program);
    case BatchAction::Help:
    case BatchAction::Version:
    case BatchAction::FitLines: break;  // each of its lines runs as a Fit
  }
  return exit_code::kOk;
}

// The steps of one problem: the problem read (or made, for --fit), the settings of the command
// line, the compile, the action.
int problemSteps(const BatchOptions& options, const BatchStreams& streams, Records records) {
  const bool fitting = options.action == BatchAction::Fit;
  files::DataFileLosses losses;
  if (const int code = fitting ? startFit(options, streams, records)
                               : loadProblem(options.file, streams, records, losses))
    return code;
  if (const int code = applySettings(options, streams, records.problem)) return code;
  // A problem that lost part of its file is never saved over a file that may have held it all.
  std::optional<BatchOptions> unsaved;
  if (losses.any() && !options.savePath.empty()) {
    complain(streams, options.savePath,
             "not written: " + options.file + " was not read whole (see the warning)");
    unsaved = options;
    unsaved->savePath.clear();
  }
  fit::Program program;
  if (const int code = compileProblem(fitting ? fitSubject(options) : options.file, streams,
                                      records.problem, program))
    return code;
  const int code = runAction(unsaved ? *unsaved : options, streams, records, program);
  return code == exit_code::kOk && losses.any() ? exit_code::kDataDropped : code;
}

}  // namespace

BatchStreams standardStreams() {
  BatchStreams streams;
  streams.out = platform::writeStandardOutput;
  streams.err = platform::writeStandardError;
  streams.errIsTerminal = platform::standardErrorIsTerminal();
  return streams;
}

int runBatch(const std::vector<std::string>& args, const BatchStreams& streams) {
  BatchOptions options;
  std::string error;
  if (!parseBatchCommandLine(args, options, error)) {
    streams.err(usageErrorText(error));
    return exit_code::kUsage;
  }
  if (options.action == BatchAction::Help)
    return writeOutput(streams, usageText()) ? exit_code::kOk : exit_code::kOutputFailed;
  if (options.action == BatchAction::Version)
    return writeOutput(streams, std::string("vexa ") + kVersion + "\n") ? exit_code::kOk
                                                                        : exit_code::kOutputFailed;
  if (options.json && !jsonAvailable()) {
    complain(streams, options.action == BatchAction::FitLines ? "--fit-lines" : "--json",
             "JSON output is not in this build of vexa");
    return exit_code::kUsage;
  }
  if (options.refine && !fit::polishAvailable()) {
    complain(streams, "--refine",
             "the polish is not in this build of vexa (it needs MINPACK, libcminpack-dev)");
    return exit_code::kUsage;
  }
  if (!options.picturePath.empty()) {
    if (const std::string missing = pictureUnavailable(options.picturePath); !missing.empty()) {
      complain(streams, "--graph", missing);
      return exit_code::kUsage;
    }
  }
  // No keys and no display here: a graph is drawn into the framebuffer alone, and an output
  // that takes no bytes is given up after a while.
  plot::setKeyPoll({});
  const platform::OutputWaitScope deadline(
      [limit = streams.outputWaitMs](int waitedMs) { return waitedMs >= limit; });
  platform::graphics::setDisplayOutput({});
  plot::initPlotEngine();
  if (options.action == BatchAction::FitLines) return fitLines(options, streams);
  if (options.files.size() > 1) return solveMany(options, streams);
  return runProblem(options, streams, programRecords());
}

int runProblem(const BatchOptions& options, const BatchStreams& streams, Records records) {
  if (!options.json) return problemSteps(options, streams, records);
  // With --json a problem that ends without a result still has its line, with the message.
  BatchStreams watched = streams;
  bool written = false;
  Complaint last;
  watched.out = [&](std::string_view text) {
    written = true;
    return streams.out(text);
  };
  watched.lastComplaint = &last;
  const int code = problemSteps(options, watched, records);
  if (code == exit_code::kOk || written) return code;
  const std::string name = options.action == BatchAction::Fit ? fitDataName(options) : options.file;
  const std::string error = last.subject == name ? last.text : last.subject + ": " + last.text;
  if (!writeOutput(streams, problemErrorJson(jsonName(options), code, error)))
    return exit_code::kOutputFailed;
  return code;
}

}  // namespace vexa::batch
