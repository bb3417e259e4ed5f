// --fit: the problem made from the command line and a file of columns, then solved as --solve
// --refine solves a saved problem.
#include "batch/batch_fit.h"

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <istream>

#include "batch/batch_messages.h"
#include "batch/batch_solve.h"
#include "core/text.h"
#include "files/column_data.h"
#include "fit/expression_code.h"
#include "fit/problem.h"
#include "platform/host_files.h"
#include "plot/graph_settings.h"

namespace vexa::batch {

namespace {

constexpr std::size_t kFunctionLength =
    static_cast<std::size_t>(fit::FUNCTION_LINES) * fit::FUNCTION_LINE_WIDTH;

// The slot of the constant named name, or 0.
int constantSlot(const fit::Problem& problem, const std::string& name) {
  for (int j = 0; j < problem.constantCount; ++j) {
    const int slot = problem.constantOrder[static_cast<std::size_t>(j)];
    if (problem.constants[static_cast<std::size_t>(slot)].name == name) return slot;
  }
  return 0;
}

// "a, b, c": the function's constants in name order.
std::string constantNames(const fit::Problem& problem) {
  std::string names;
  for (int j = 0; j < problem.constantCount; ++j)
    names += (j == 0 ? "" : ", ") +
             problem.constants[static_cast<std::size_t>(problem.constantOrder[j])].name;
  return names;
}

// An option (or for a line, a member of it) that names no constant of the function.
int noSuchConstant(const fit::Problem& problem, const BatchOptions& options,
                   const BatchStreams& streams, const char* option, const std::string& name) {
  const std::string text =
      "the function has no constant '" + name + "'" +
      (problem.constantCount > 0 ? " (its constants: " + constantNames(problem) + ")" : "");
  if (options.line > 0)
    complain(streams, options.file, std::string(option) + ": " + text);
  else
    complain(streams, option, text);
  return exit_code::kUsage;
}

// What the messages of a fit call its parts: the options of the command line, or for a line
// of --fit-lines the members of its object.
struct FitWords {
  const char* set;
  const char* fix;
  const char* var;
};
FitWords wordsOf(const BatchOptions& options) {
  if (options.line > 0) return {"\"constants\"", "\"fixed\"", "\"variable\""};
  return {"--set", "--fix", "--var"};
}

// Every constant at 1 or its value of --set, marked for the fit unless --fix holds it.
int chooseConstants(const BatchOptions& options, const BatchStreams& streams,
                    fit::Problem& problem) {
  const FitWords words = wordsOf(options);
  for (int j = 0; j < problem.constantCount; ++j) {
    fit::Constant& c = problem.constants[static_cast<std::size_t>(problem.constantOrder[j])];
    c.value = 1;
    c.fitMark = '*';
  }
  for (const auto& [name, value] : options.startValues) {
    const int slot = constantSlot(problem, name);
    if (slot == 0) return noSuchConstant(problem, options, streams, words.set, name);
    problem.constants[static_cast<std::size_t>(slot)].value = value;
  }
  for (const std::string& name : options.fixed) {
    const int slot = constantSlot(problem, name);
    if (slot == 0) return noSuchConstant(problem, options, streams, words.fix, name);
    problem.constants[static_cast<std::size_t>(slot)].fitMark = ' ';
  }
  const auto fitted = static_cast<int>(fit::markedConstants(problem).size());
  if (fitted > fit::MAX_FIT_VARIABLES) {
    complain(streams, fitSubject(options),
             std::to_string(fitted) + " constants to fit, but a fit adjusts at most " +
                 std::to_string(fit::MAX_FIT_VARIABLES) + ": hold the others with " + words.fix);
    return exit_code::kUsage;
  }
  if (fitted == 0) {
    complain(streams, fitSubject(options),
             problem.constantCount == 0
                 ? std::string("the function has no constants to fit")
                 : "every constant is held by " + std::string(words.fix) + ": none is left to fit");
    return exit_code::kNoMarkedConstants;
  }
  return exit_code::kOk;
}

// The rows given as numbers, into the table as readColumnData puts them (checked already); the
// table is the empty one of startFit's reset, of 2000 rows.
void takeGivenRows(const GivenRows& rows, fit::Problem& problem) {
  const auto count = static_cast<int>(rows.x.size());
  problem.data.resize(static_cast<std::size_t>(std::max(count, fit::MAX_DATA_PAIRS)) + 1);
  for (std::size_t i = 0; i < rows.x.size(); ++i) problem.data[i + 1] = {rows.x[i], rows.y[i]};
  problem.sigma.clear();
  if (!rows.sigma.empty()) {
    problem.sigma.reserve(rows.sigma.size() + 1);
    problem.sigma.push_back(0);
    problem.sigma.insert(problem.sigma.end(), rows.sigma.begin(), rows.sigma.end());
  }
  problem.dataCount = count;
  problem.blockFirst = 1;
  problem.blockLast = std::max(count, fit::MAX_DATA_PAIRS);
}

// The rows of the data file's chosen columns (or the rows given).
int readRows(const BatchOptions& options, const BatchStreams& streams, fit::Problem& problem) {
  if (options.rows) {
    takeGivenRows(*options.rows, problem);
    return exit_code::kOk;
  }
  const std::string name = fitDataName(options);
  files::ColumnChoice choice;
  choice.x = options.xColumn;
  choice.y = options.yColumn;
  choice.sigma = options.sigmaColumn;
  files::ColumnDataRead read;
  errno = 0;
  if (options.file == "-") {
    read = files::readColumnData(std::cin, choice, problem);
  } else {
    // Read as it comes, however long; a FIFO is opened without waiting for a writer, so one
    // that nobody writes holds no rows instead of keeping the run waiting.
    platform::StreamInput file(options.file);
    if (!file.isOpen()) {
      if (errno == 0) errno = ENOENT;
      complain(streams, name, "cannot be read: " + errorText());
      return exit_code::kUnreadable;
    }
    std::istream in(&file);
    read = files::readColumnData(in, choice, problem);
  }
  if (read.ok) return exit_code::kOk;
  complain(streams, name, read.readFailed ? read.message + ": " + errorText() : read.message);
  return exit_code::kUnreadable;
}

// --save of a fit from columns: the file holds the rows, but at most 2000 and without sigmas.
int checkSave(const BatchOptions& options, const BatchStreams& streams,
              const fit::Problem& problem) {
  if (options.savePath.empty()) return exit_code::kOk;
  if (problem.dataCount > fit::MAX_DATA_PAIRS) {
    complain(streams, options.savePath,
             "not written: a data file holds at most " + std::to_string(fit::MAX_DATA_PAIRS) +
                 " data rows (the screen reads no more), and the fit has " +
                 std::to_string(problem.dataCount));
    return exit_code::kUsage;
  }
  if (!problem.sigma.empty())
    complain(streams, options.savePath,
             "warning: a data file has no place for the standard deviations of --sigma; it is "
             "saved without them");
  return exit_code::kOk;
}

}  // namespace

std::string fitDataName(const BatchOptions& options) {
  return options.file == "-" ? "standard input" : options.file;
}

std::string fitSubject(const BatchOptions& options) {
  return options.line > 0 ? options.file : "--fit";
}

int startFit(const BatchOptions& options, const BatchStreams& streams, Records records) {
  fit::Problem& problem = records.problem;
  fit::resetProblem(problem);
  plot::resetGraphSettings(records.graph);
  const std::string text = core::lowerCase(options.function);
  if (text.size() > kFunctionLength) {
    complain(streams, fitSubject(options),
             "the function is longer than the " + std::to_string(kFunctionLength) +
                 " characters of its " + std::to_string(fit::FUNCTION_LINES) + " lines");
    return exit_code::kSyntaxError;
  }
  // Line ends do not matter to the function: it takes lines of the width the screen has.
  for (std::size_t line = 0; line * fit::FUNCTION_LINE_WIDTH < text.size(); ++line)
    problem.functionLines[line] = text.substr(line * fit::FUNCTION_LINE_WIDTH,
                                              static_cast<std::size_t>(fit::FUNCTION_LINE_WIDTH));
  problem.constants[fit::independentSlot].name = options.variable;
  problem.fitType = options.relative ? fit::FitType::NormalisedFit : fit::FitType::AbsoluteFit;
  return exit_code::kOk;
}

int fitColumns(const BatchOptions& options, const BatchStreams& streams, Records records,
               const fit::Program& program) {
  if (const int code = chooseConstants(options, streams, records.problem)) return code;
  // Legal (a constant fitted to the mean of y), but more often a variable of another name.
  if (program.code.find(static_cast<char>(fit::Op::Variable)) == std::string::npos)
    complain(streams, fitSubject(options),
             "warning: the function does not use its variable " + options.variable + " (" +
                 wordsOf(options).var + " names it)");
  if (const int code = readRows(options, streams, records.problem)) return code;
  if (const int code = checkSave(options, streams, records.problem)) return code;
  if (options.refine) return solveProblem(options, streams, records, program);
  BatchOptions polished = options;
  polished.refine = true;
  return solveProblem(polished, streams, records, program);
}

}  // namespace vexa::batch
