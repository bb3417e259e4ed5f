// Runs from the command line against the same problems on the screen: --solve gives the
// constants, the report and the iterations of ^N then ^L, --table the copy of ^Y; every bad
// input has its exit code and message; the progress line keeps its rate.
#include "batch/batch_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_json.h"
#include "batch/batch_progress.h"
#include "files/data_file.h"
#include "fit/compiler.h"
#include "fit/polish.h"
#include "fit/problem.h"
#include "fit/solution_report.h"
#include "plot/graph_settings.h"
#include "tests/batch/batch_harness.h"
#include "tests/support/screen_text.h"
#include "tests/support/temp_tree.h"
#include "tests/support/vexa_run.h"

#ifdef VEXA_HAVE_JSON
#include <nlohmann/json.hpp>
#endif

namespace vexa::testing {
namespace {

namespace fs = std::filesystem;
using batch::exit_code::kEvaluationError;
using batch::exit_code::kIterationLimit;
using fit::FitType;
using fit::problem;

// The tests read from here after TempTree has changed the current directory, so a path relative to
// the directory of the start would not be found.
const fs::path kExamples = VEXA_EXAMPLES_DIR;

// Looks at dir itself and not below it: the problems in examples/nist are absent from the list of
// examples/ and need a call of their own. The sort is there because directory_iterator promises no
// order, and failures should come in the same order in each run.
std::vector<fs::path> fitFiles(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".fit") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The constants' values of the program's problem, in name order.
std::vector<std::pair<std::string, Real>> constantValues() {
  std::vector<std::pair<std::string, Real>> values;
  for (int j = 0; j < problem.constantCount; ++j) {
    // constantOrder holds slots of problem.constants, so j counts along the names while the slot
    // can be a different number. The pairs are copies: they keep their values when a later run
    // loads another problem into the global one.
    const fit::Constant& c = problem.constants[static_cast<std::size_t>(problem.constantOrder[j])];
    values.emplace_back(c.name, c.value);
  }
  return values;
}

// The keys of ^N: a fit starts at once; the other types start from the form with ^N.
std::string solveKeys(const fs::path& file) {
  // The file is read into a problem of its own, which leaves the global problem alone; the fit
  // type is all that is taken from it.
  fit::Problem p;
  plot::GraphSettings g;
  fit::resetProblem(p);
  std::ifstream in(file, std::ios::binary);
  files::readDataText(in, p, g);
  return fit::isFunctionFit(p.fitType) ? "{^N}" : "{^N}{^N}";
}

// ^R of the file, ^O twice (output to the disk file vexa.out), ^N to its end and ^L; compared
// with --solve on the same file in the same directory.
void expectSolveAsOnTheScreen(const fs::path& example) {
  // The checks below do not name the problem, so the trace has to tell which example a failure
  // belongs to.
  SCOPED_TRACE(example.filename().string());
  const TempTree tree;
  const std::string name = example.filename().string();
  tree.file(name, fileText(example));
  const std::string read = "{^R}" + name + "{Enter}";

  // The iteration on the panel when the search has ended and waits for a key.
  VexaRun run = runVexa(read + solveKeys(example));
  std::string iteration = rowText(run.screen, 19, 11, 25);
  // The field on the panel is filled up with blanks, and "12   " has to become "12" to equal the
  // text of std::to_string. For a field of blanks alone find_last_not_of gives npos, npos + 1 is
  // 0, and the whole text is erased.
  iteration.erase(iteration.find_last_not_of(' ') + 1);

  // The second run reads the file again with ^R, so the search starts from the constants of the
  // file and not from those the first run fitted.
  run = runVexa(read + "{^O}{^O}" + solveKeys(example) + "{Wait}{Enter}{^L}{Wait}{Enter}");
  const std::string screenReport = tree.read("vexa.out");
  // Taken before the batch run, which loads and fits the same global problem; read later, these
  // would be the batch's own constants and the comparison below would prove nothing.
  const auto screenConstants = constantValues();
  // TempTree's read gives this text for a file that is not there. Without the check, keys that no
  // longer reach the disk file would show up as a puzzling difference between two reports.
  ASSERT_NE(screenReport, "<missing>");

  const Batch batch = runBatch({"--solve", name});
  EXPECT_EQ(batch.out, screenReport);
  // The report has to leave in a single piece, not line by line.
  EXPECT_EQ(batch.outWrites, 1);
  EXPECT_EQ(constantValues(), screenConstants);  // every bit
#ifdef VEXA_HAVE_JSON
  // A further run on the same file, since --json replaces the report on the output. Its exit code
  // must be that of the run without --json.
  const Batch json = runBatch({"--solve", name, "--json"});
  EXPECT_EQ(json.code, batch.code);
  const auto result = nlohmann::json::parse(json.out);
  const int iterations = result.at("iterations").get<int>();
  // With an evaluation error at iteration 12, say, the panel may still show 11, so both numbers
  // are accepted; the other endings have to agree exactly.
  if (batch.code == kEvaluationError) {
    // The panel shows the iteration of its last progress: a reflection that fails is not shown.
    EXPECT_TRUE(std::to_string(iterations) == iteration ||
                std::to_string(iterations - 1) == iteration)
        << iterations << " against " << iteration;
  } else {
    EXPECT_EQ(std::to_string(iterations), iteration);
  }
  // The sizes must agree before the loop indexes both lists with the same k. The at() also makes
  // sure that the key is there, which operator[] on a const json does not check.
  ASSERT_EQ(result.at("constants").size(), screenConstants.size());
  for (std::size_t k = 0; k < screenConstants.size(); ++k) {
    EXPECT_EQ(result["constants"][k].at("name"), screenConstants[k].first);
    // Compared without a tolerance: the number in the JSON text has to carry enough digits to be
    // read back as the same Real.
    EXPECT_EQ(result["constants"][k].at("value").get<Real>(), screenConstants[k].second);
  }
  // Comparing two truth values tests both directions: the text stands there when the exit code
  // says so, and is absent when the code says something else.
  EXPECT_EQ(result.at("end") == "iteration limit", batch.code == kIterationLimit);
  EXPECT_EQ(result.at("end") == "evaluation error", batch.code == kEvaluationError);
#endif
}

TEST(BatchSolve, EveryExampleGivesTheReportConstantsAndIterationsOfTheScreen) {
  // Takes the .fit files directly in examples/; those of its nist directory have the next test.
  for (const fs::path& file : fitFiles(kExamples)) expectSolveAsOnTheScreen(file);
}

// The NIST problems end in all three ways: converged, at the limit and at evaluation errors.
TEST(BatchSolve, EveryNistProblemGivesTheReportConstantsAndIterationsOfTheScreen) {
  for (const fs::path& file : fitFiles(kExamples / "nist")) expectSolveAsOnTheScreen(file);
}

// One run sets the options by keys and the other by arguments, and the two reports must be equal.
// The arguments mix both spellings, --tol-digit=6 with an equals sign and the others with the
// value as a word of its own.
TEST(BatchSolve, SettingsOfTheCommandLineAreThoseOfTheKeys) {
  const TempTree tree;
  tree.file("decay.fit", fileText(kExamples / "decay.fit"));
  // ^T 60 then 6: limit 60, tol 1e-6; ^A 6 ^A: 6 decimals, Natural; ^U: type 1.
  runVexa("{^R}decay.fit{Enter}{^T}60 6{^A}6{^A}{^U}{^O}{^O}{^N}{Wait}{Enter}{^L}{Wait}{Enter}");
  const std::string screenReport = tree.read("vexa.out");
  const Batch batch = runBatch({"--solve", "decay.fit", "--max-iter", "60", "--tol-digit=6",
                                "--decimals", "6", "--format", "natural", "--fit-type", "1"});
  EXPECT_EQ(batch.out, screenReport);
  // Ending at the limit shows that the 60 took effect together with the tighter tolerance.
  EXPECT_EQ(batch.code, kIterationLimit);
  EXPECT_NE(screenReport.find("    Function Values vs Supplied Data"), std::string::npos);
  // The first data pair, 0 and 104.62, written with six decimals and no exponent: this shows that
  // the settings reached the report, where equal reports alone would also come from two runs that
  // both ignored them.
  EXPECT_NE(screenReport.find("    1       0.000000     104.620000"), std::string::npos);
}

TEST(BatchSolve, SearchFormValuesOfTheCommandLineAreThoseTypedOnTheForm) {
  const TempTree tree;
  tree.file("kepler.fit", fileText(kExamples / "kepler.fit"));
  // Start 2, target 0.5, range 3 .. 0 (swapped), as typed on the form of ^N.
  runVexa(
      "{^R}kepler.fit{Enter}{^O}{^O}{^N}2{Enter}0.5{Enter}3{Enter}0{Enter}{Wait}{Enter}"
      "{^L}{Wait}{Enter}");
  const std::string screenReport = tree.read("vexa.out");
  // The target is written .5 here and 0.5 on the form, and the range is given from its upper end
  // in both, so the two ways in must read and order the numbers alike.
  const Batch batch =
      runBatch({"--solve", "kepler.fit", "--start", "2", "--target", ".5", "--range", "3", "0"});
  EXPECT_EQ(batch.code, 0) << batch.err;
  EXPECT_EQ(batch.out, screenReport);
  // The range typed as 3 and 0 is reported as 0 to 3.
  EXPECT_NE(screenReport.find("Range : x = 0  to  3"), std::string::npos);
}

TEST(BatchSolve, SaveWritesTheProblemWithItsFittedConstants) {
  const TempTree tree;
  tree.file("peak.fit", fileText(kExamples / "peak.fit"));
  // The target exists already, so the run has to replace its contents; anything left of "old"
  // would break the comparison below.
  tree.file("fitted.fit", "old");
  const Batch batch = runBatch({"--solve", "peak.fit", "--save", "fitted.fit"});
  ASSERT_EQ(batch.code, 0) << batch.err;
  // The global problem still holds the fitted constants after the run, so its text is what the
  // file must contain.
  EXPECT_EQ(tree.read("fitted.fit"), files::dataFileText(problem, plot::graphSettings));
  const auto fitted = constantValues();
  // Read back into a separate problem, since the global one is the reference for the comparison.
  fit::Problem back;
  plot::GraphSettings g;
  fit::resetProblem(back);
  std::istringstream in(tree.read("fitted.fit"));
  ASSERT_EQ(files::readDataText(in, back, g), files::DataFileRead::Complete);
  ASSERT_EQ(back.constantCount, static_cast<int>(fitted.size()));
  for (const auto& [name, value] : fitted) {
    // Found by name, so the test does not depend on the slot a constant gets when the file is
    // read.
    const auto c = std::find_if(back.constants.begin(), back.constants.end(),
                                [&](const fit::Constant& k) { return k.name == name; });
    ASSERT_NE(c, back.constants.end()) << name;
    // The tolerance grows with the value: for a constant of 200 it is 2e-7. A constant of 0 would
    // have to come back as exactly 0.
    EXPECT_NEAR(c->value, value, 1e-9 * std::abs(value)) << name;  // 10 digits in the file
  }
}

TEST(BatchTable, TableIsTheCopyOfCtrlY) {
  const TempTree tree;
  tree.file("decay.fit", fileText(kExamples / "decay.fit"));
  runVexa("{^R}decay.fit{Enter}{^O}{^O}{^Y}-1{Enter}2.5{Enter}7{Enter}{Wait}{Enter}");
  const std::string screenTable = tree.read("vexa.out");
  ASSERT_NE(screenTable, "<missing>");
  // The -1 begins like an option and still has to be taken as the number FROM.
  const Batch batch = runBatch({"--table", "decay.fit", "-1", "2.5", "7"});
  EXPECT_EQ(batch.code, 0);
  EXPECT_EQ(batch.out, screenTable);

  // The first table must be gone before the second run, or the second comparison could meet text
  // of the first.
  fs::remove("vexa.out");
  // The number of steps, 3.4, is not whole and the end is written 1e3, so the form and the command
  // line must treat such entries alike. The keys ^A 2 ^A stand for --decimals 2 --format natural.
  runVexa("{^R}decay.fit{Enter}{^A}2{^A}{^O}{^O}{^Y}0{Enter}1e3{Enter}3.4{Enter}{Wait}{Enter}");
  EXPECT_EQ(runBatch({"--table", "decay.fit", "0", "1e3", "3.4", "--decimals", "2", "--format",
                      "natural"})
                .out,
            tree.read("vexa.out"));
}

// A data file of the function with constant a (marked or not) and three data pairs.
std::string problemFile(const std::string& function, Real a, char mark, FitType type) {
  fit::Problem p;
  fit::resetProblem(p);
  p.functionLines[0] = function;
  // The constant goes into slot 1, not 0, and constantOrder has to name that slot, since constants
  // are reached through it. The data pairs below start at index 1 too.
  p.constants[1] = {"a", a, mark};
  p.constantCount = 1;
  p.constantOrder[0] = 1;
  // The pairs are (1, 2), (2, 4) and (3, 6), all on y = 2x, so the function a*x fits them exactly
  // at a = 2. Tests below rely on that value, and on the pairs for the first evaluation that
  // fails.
  for (int i = 1; i <= 3; ++i) p.data[static_cast<std::size_t>(i)] = {Real(i), Real(2 * i)};
  p.dataCount = 3;
  p.fitType = type;
  // The range 0 to 1 comes back in the message of the solver that leaves it.
  p.searchMin = 0;
  p.searchMax = 1;
  return files::dataFileText(p, plot::GraphSettings{});
}

// A row whose file is empty gets no in.fit: its arguments name either the absent file or a path
// that exists without the test, such as the directory "." or /dev/zero.
struct BadCase {
  const char* what;
  std::string file;  // contents of in.fit; empty: no file
  std::vector<std::string> args;
  int code;
  std::string message;  // the first line on standard error
  bool report;          // the report still goes to standard output
};

TEST(BatchErrors, EveryBadInputHasItsExitCodeAndMessage) {
  // A sound problem, for the rows where the arguments alone cause the error.
  const std::string fit = problemFile("a*x", 1, '*', FitType::AbsoluteFit);
  // Columns count from 1. In a*x+(2 the open bracket is reported at column 6, the last character,
  // while in a*x) the surplus bracket is itself at column 4. For ln(a*x) with a = -1 the first
  // pair has x = 1, hence !ln(-1) at iteration 0, before a step is made. And x*x+a with a = 1 has
  // no zero for a real x, so the solver cannot find one.
  const std::vector<BadCase> cases = {
      {"missing file",
       "",
       {"--solve", "in.fit"},
       3,
       "vexa: in.fit: cannot be read: no such file or directory",
       false},
      {"a directory", "", {"--solve", "."}, 3, "vexa: .: cannot be read: is a directory", false},
      {"a device that never ends",
       "",
       {"--solve", "/dev/zero"},
       3,
       "vexa: /dev/zero: cannot be read: it is larger than any data file (over 16 MiB)",
       false},
      {"wrong first line",
       "Some notes\r\n1 2\r\n",
       {"--solve", "in.fit"},
       4,
       "vexa: in.fit: not a Vexa data file (its first line is not \"Vexa data file\")",
       false},
      {"syntax error",
       problemFile("a*x+(2", 1, '*', FitType::AbsoluteFit),
       {"--solve", "in.fit"},
       5,
       "vexa: in.fit: syntax error in the function at line 1, column 6: Unbalanced parentheses, "
       "left",
       false},
      {"syntax error in a table",
       problemFile("a*x)", 1, '*', FitType::AbsoluteFit),
       {"--table", "in.fit", "0", "1", "2"},
       5,
       "vexa: in.fit: syntax error in the function at line 1, column 4: Unbalanced parentheses, "
       "right",
       false},
      {"no function",
       problemFile("", 1, '*', FitType::AbsoluteFit),
       {"--solve", "in.fit"},
       5,
       "vexa: in.fit: syntax error in the function: No function",
       false},
      {"no marked constants",
       problemFile("a*x", 1, ' ', FitType::NormalisedFit),
       {"--solve", "in.fit"},
       6,
       "vexa: in.fit: no constants marked for fitting: mark them with '*' after their values",
       false},
      {"evaluation error",
       problemFile("ln(a*x)", -1, '*', FitType::AbsoluteFit),
       {"--solve", "in.fit"},
       7,
       "vexa: in.fit: evaluation error at iteration 0: !ln(-1)",
       true},
      {"evaluation error, nothing saved",
       problemFile("ln(a*x)", -1, '*', FitType::AbsoluteFit),
       {"--solve", "in.fit", "--save", "out.fit"},
       7,
       "vexa: in.fit: evaluation error at iteration 0: !ln(-1) (nothing saved)",
       true},
      {"iteration limit",
       fit,
       {"--solve", "in.fit", "--max-iter", "1"},
       8,
       "vexa: in.fit: ** MAXIT EXCEEDED **: 1 iterations without the spread falling to the "
       "tolerance 1e-4",
       true},
      {"solver leaves the range",
       problemFile("x*x+a", 1, ' ', FitType::Solve),
       {"--solve", "in.fit", "--start", "0.5"},
       9,
       "vexa: in.fit: no solution in the range 0 to 1: the solver left it ten times and stopped "
       "at 0",
       true},
      {"save fails",
       fit,
       {"--solve", "in.fit", "--save", "no/such/dir/out.fit"},
       1,
       "vexa: no/such/dir/out.fit: cannot be written: no such file or directory",
       true},
      {"start for a fit",
       fit,
       {"--solve", "in.fit", "--start", "1"},
       2,
       "vexa: --start: is for fit types 2 to 4; the problem's type of fit is 1 (see --fit-type)",
       false},
      {"target for a minimum",
       fit,
       {"--solve", "in.fit", "--fit-type", "2", "--target", "1"},
       2,
       "vexa: --target: is for fit type 4; the problem's type of fit is 2 (see --fit-type)",
       false},
      {"no file after --solve", fit, {"--solve"}, 2, "vexa: --solve needs a value", false},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each row, so that no in.fit or out.fit of one row is met by the next.
    const TempTree tree;
    if (!c.file.empty()) tree.file("in.fit", c.file);
    const Batch b = runBatch(c.args);
    EXPECT_EQ(b.code, c.code);
    // Further lines, such as the pointer to the help, are left out of the comparison. If there is
    // no line end, find gives npos and substr takes the whole text.
    EXPECT_EQ(b.err.substr(0, b.err.find('\n')), c.message);
    // The report must be there when the row expects it and must be missing when it does not, so an
    // error found before the search leaves the output empty.
    EXPECT_EQ(!b.out.empty(), c.report) << b.out;
    // This matters most for the row that asks for out.fit and fails in the evaluation: the failed
    // fit must leave no file behind.
    EXPECT_EQ(tree.read("out.fit"), "<missing>");
  }
}

TEST(BatchErrors, AFifoThatNobodyWritesIsAnEmptyFileNotAWait) {
  const TempTree tree;
  // Nobody has this FIFO open for writing, so a plain blocking open for reading would wait without
  // end. The run has to come back and report what it reports for the ordinary empty file.
  ASSERT_EQ(::mkfifo("in.fit", 0600), 0);
  tree.file("empty.fit", "");
  for (const char* file : {"in.fit", "empty.fit"}) {
    const Batch b = runBatch({"--solve", file});
    EXPECT_EQ(b.code, batch::exit_code::kUnreadable);
    EXPECT_EQ(b.err, std::string("vexa: ") + file + ": cannot be read: it is empty\n");
  }
  // One that a writer holds open is read to the writer's end, however long it pauses. (A
  // reader held open here lets the writer in before the run starts.)
  const std::string text = problemFile("a*x", 1, '*', FitType::AbsoluteFit);
  // Opening a FIFO for writing waits until it has a reader. With O_NONBLOCK this end opens at once
  // although there is no writer yet, and then the open in the thread can succeed.
  const int lettingIn = ::open("in.fit", O_RDONLY | O_NONBLOCK);
  std::promise<void> firstHalf;
  std::thread writer([&] {
    const int fd = ::open("in.fit", O_WRONLY);
    const std::size_t half = text.size() / 2;
    // Half of the text has to fit into the pipe's buffer, since nothing reads from it before the
    // run starts.
    bool ok = ::write(fd, text.data(), half) == static_cast<ssize_t>(half);
    // Set whether or not the write succeeded; otherwise the main thread would wait for good.
    firstHalf.set_value();
    // The pause lets the run take the first half and find the pipe empty while its writer is still
    // there. That state must not be taken for the end of the file.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ok = ok && ::write(fd, text.data() + half, text.size() - half) ==
                   static_cast<ssize_t>(text.size() - half);
    ::close(fd);
    EXPECT_TRUE(ok);
  });
  // By now the writer is in and its first half is in the pipe. The pipe keeps that text while the
  // writer's end is open, so the helping reader can go and leave it all to the run.
  firstHalf.get_future().wait();
  ::close(lettingIn);
  const Batch b = runBatch({"--solve", "in.fit"});
  // The thread uses text and firstHalf by reference, so it has to end before they go out of scope;
  // a std::thread destroyed without join would also end the program.
  writer.join();
  EXPECT_EQ(b.code, 0) << b.err;
}

// Two ways to a fit without data: a count of 0 with the rows still in the file, and a count of 3
// whose first row cannot be read. Neither may pass for a fit, print a report or save.
TEST(BatchErrors, AFitWithoutDataIsNoSuccess) {
  const TempTree tree;
  std::string none = problemFile("a*x", 1, '*', FitType::AbsoluteFit);
  std::string unreadable = none;
  const std::size_t pairs = none.find("3 data pairs.");
  ASSERT_NE(pairs, std::string::npos);
  none.replace(pairs, 1, "0");
  // The search starts at the count line, so the same characters earlier in the file cannot be hit.
  // 1e999 is beyond the range of a double.
  unreadable.replace(unreadable.find("1  2", pairs), 4, "1e999  2");  // the first row
  tree.file("none.fit", none);
  tree.file("unreadable.fit", unreadable);
  for (const char* file : {"none.fit", "unreadable.fit"}) {
    SCOPED_TRACE(file);
    const Batch b = runBatch({"--solve", file, "--save", "out.fit"});
    EXPECT_EQ(b.code, batch::exit_code::kNoData);
    // The message is looked for within the error output, so other lines may stand around it.
    EXPECT_NE(b.err.find(std::string("vexa: ") + file +
                         ": no data to fit: the fitting block holds no data pairs"),
              std::string::npos)
        << b.err;
    EXPECT_EQ(b.out, "");
    EXPECT_EQ(tree.read("out.fit"), "<missing>");
  }
}

TEST(BatchErrors, AFileLargerThanAProblemIsReadInPartAndNeverSavedOverAnother) {
  const TempTree tree;
  std::string text = problemFile("a*x", 1, '*', FitType::AbsoluteFit);
  const std::size_t pairs = text.find("3 data pairs.\r\n");
  std::string rows;
  // Row 2500 is "2500  5000": the rows stay on y = 2x, so the part that is read can still be
  // fitted.
  for (int row = 1; row <= 2500; ++row)
    rows += std::to_string(row) + "  " + std::to_string(2 * row) + "\r\n";
  // The text from the count line up to "Min/max" goes, old rows included. The new text ends in "0
  // 1   " so that two numbers stand directly before that label.
  text.replace(pairs, text.find("Min/max") - pairs, "2500 data pairs.\r\n" + rows + "0 1   ");
  tree.file("big.fit", text);
  Batch b = runBatch({"--solve", "big.fit", "--save", "out.fit"});
  EXPECT_EQ(b.code, batch::exit_code::kDataDropped);
  // Both messages are compared whole and in this order, the warning first because the second one
  // refers to it. Of the 2500 pairs 500 are dropped, and saving the rest would lose them from the
  // problem.
  EXPECT_EQ(b.err,
            "vexa: big.fit: warning: only the first 2000 of its 2500 data pairs were read (a "
            "problem holds no more)\n"
            "vexa: out.fit: not written: big.fit was not read whole (see the warning)\n");
  EXPECT_NE(b.out.find("Function Values"), std::string::npos);  // the report of what was read
  EXPECT_EQ(tree.read("out.fit"), "<missing>");
  // A table evaluates the function and fits nothing, but it must still report by its exit code
  // that the file was not read whole.
  b = runBatch({"--table", "big.fit", "0", "1", "1"});
  EXPECT_EQ(b.code, batch::exit_code::kDataDropped);
}

TEST(BatchErrors, SyntaxErrorShowsTheLineAndMarksTheFaultyCharacter) {
  const TempTree tree;
  tree.file("in.fit", problemFile("a*x+*2", 1, '*', FitType::AbsoluteFit));
  const Batch b = runBatch({"--solve", "in.fit"});
  // Column 5 of a*x+*2 is the second '*'. The line is shown with an indent of four blanks, so the
  // caret stands after 4 + 4 = 8 blanks.
  EXPECT_EQ(b.err,
            "vexa: in.fit: syntax error in the function at line 1, column 5: Missing "
            "sub-expression\n"
            "    a*x+*2\n"
            "        ^\n");
}

TEST(BatchErrors, UsageErrorsPointToTheHelp) {
  // None of the files named here is created, so the arguments have to be refused before a file is
  // opened; otherwise the exit code would be that of an unreadable file. Whether a word is a value
  // depends on its form: -1e308 after --range is a number and is refused for its size, while
  // --refine after --solve means that the value was left out. 2e999 is too large even for a double
  // and gets the same message as a number just outside the limits.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"b.fit", "--solve", "a.fit"}, "unexpected argument 'b.fit'"},
      {{"--solve", "a.fit", "b.fit", "c.fit", "--save", "d.fit"},
       "--save writes the result of one problem, and --solve has 3 files"},
      {{"--solve", "a.fit", "--jobs", "0"}, "--jobs needs a whole number from 1 to 1024, not '0'"},
      {{"--table", "a.fit", "0", "1", "2", "--jobs", "2"}, "--jobs does not go with --table"},
      {{"--solve", "a.fit", "--table", "a.fit", "0", "1", "2"},
       "give only one of --solve, --fit, --fit-lines, --table, --help, --version"},
      {{"--json"},
       "give one of --solve, --fit, --fit-lines, --table, --graph, --help or --version"},
      {{"--table", "a.fit", "0", "1"}, "--table needs a data file, FROM, TO and STEPS"},
      // An option where a value should stand: the value was left out.
      {{"--solve", "--refine", "a.fit"}, "--solve needs a value"},
      {{"--solve", "a.fit", "--save", "--json"}, "--save needs a value"},
      {{"--fit", "a*x", "--x", "1", "a.csv"},
       "--fit needs a function and a data file (- for standard input)"},
      {{"--solve", "a.fit", "--max-iter", "--tol-digit", "5"}, "--max-iter needs a value"},
      {{"--table", "a.fit", "0", "x", "2"}, "--table needs a number, not 'x'"},
      {{"--solve", "a.fit", "--max-iter", "0"},
       "--max-iter needs a whole number from 1 to 9999999, not '0'"},
      {{"--solve", "a.fit", "--max-iter", "10000000"},
       "--max-iter needs a whole number from 1 to 9999999, not '10000000'"},
      {{"--solve", "a.fit", "--tol-digit", "1.5"},
       "--tol-digit needs a whole number from 0 to 9, not '1.5'"},
      {{"--solve", "a.fit", "--fit-type", "5"},
       "--fit-type needs a whole number from 0 to 4, not '5'"},
      {{"--solve", "a.fit", "--format", "roman"},
       "--format needs natural, scientific or auto, not 'roman'"},
      {{"--solve", "a.fit", "--range", "1"}, "--range needs MIN and MAX"},
      {{"--solve", "a.fit", "--range", "-1e308", "1"},
       "--range needs a number from -1.7e38 to 1.7e38, not '-1e308'"},
      {{"--solve", "a.fit", "--start", "2e999"},
       "--start needs a number from -1.7e38 to 1.7e38, not '2e999'"},
      {{"--table", "a.fit", "0", "1", "2", "--json"}, "--json does not go with --table"},
      {{"--table", "a.fit", "0", "1", "2", "--print", "a.prn"}, "--print does not go with --table"},
      {{"--table", "a.fit", "0", "1", "2", "--graph", "a.png"}, "--graph does not go with --table"},
      // A second word after --graph is one more file to solve.
      {{"--solve", "a.fit", "--graph", "a.png", "b.png"},
       "--graph writes the result of one problem, and --solve has 2 files"},
      {{"--solve", "a.fit", "--display", "ega"},
       "--display needs --graph OUT.png or --print OUT.prn"},
      {{"--graph", "a.fit", "--graph", "b.fit"}, "give --graph only once"},
      {{"--graph", "a.fit", "a.png", "--background", "black"},
       "--background is for SVG and PDF graphs (--graph OUT.svg or OUT.pdf)"},
      {{"--graph", "a.fit", "a.svg", "--background", "grey"},
       "--background needs white or black, not 'grey'"},
      {{"--table", "a.fit", "0", "1", "2", "--background", "black"},
       "--background does not go with --table"},
      {{"--fit", "a*x"}, "--fit needs a function and a data file (- for standard input)"},
      {{"--fit", "a*x", "d.csv", "--fit-type", "0"}, "--fit-type does not go with --fit"},
      {{"--fit", "a*x", "d.csv", "--x", "0"},
       "--x needs a column number from 1 or a column name, not '0'"},
      {{"--fit", "a*x", "d.csv", "--sigma="},
       "--sigma needs a column number from 1 or a column name, not ''"},
      {{"--fit", "a*x", "d.csv", "--var", "2t"},
       "--var needs a name of up to 8 letters and digits, starting with a letter, not '2t'"},
      {{"--fit", "a*x", "d.csv", "--set", "a"},
       "--set needs NAME=VALUE, pairs separated by commas, not 'a'"},
      {{"--fit", "a*x", "d.csv", "--set", "a=1,b=x"}, "--set needs a number for b, not 'x'"},
      {{"--fit", "a*x", "d.csv", "--fix", "a,,b"},
       "--fix needs a name of up to 8 letters and digits, starting with a letter, not ''"},
      {{"--fit", "a*x", "d.csv", "--absolute-sigma"},
       "--absolute-sigma needs --sigma, the column of standard deviations it takes"},
      {{"--solve", "a.fit", "--sigma", "3"}, "--sigma does not go with --solve"},
      {{"--solve", "a.fit", "--json=yes"}, "--json takes no '=' value"},
      {{"--solve", "a.fit", "--save="}, "--save needs a file name"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(message);
    const Batch b = runBatch(args);
    EXPECT_EQ(b.code, batch::exit_code::kUsage);
    // The whole error output is compared, so one mistake gives one message and the pointer to the
    // help, with nothing after it.
    EXPECT_EQ(b.err, "vexa: " + message + "\nTry 'vexa --help' for the options.\n");
    EXPECT_EQ(b.out, "");
  }
}

TEST(BatchErrors, AnOutputThatCannotBeWrittenIsReported) {
  const TempTree tree;
  tree.file("in.fit", problemFile("a*x", 1, '*', FitType::AbsoluteFit));
  // The fit itself would succeed, so the failed output is what the exit code must tell.
  const Batch b = runBatch({"--solve", "in.fit", "--save", "out.fit"}, true);
  EXPECT_EQ(b.code, batch::exit_code::kOutputFailed);
  // rfind with position 0 tests for a prefix. What follows, the reason for the failure, is not
  // compared.
  EXPECT_EQ(b.err.rfind("vexa: standard output: cannot be written: ", 0), 0u) << b.err;
  // When the report could not be delivered, the result is not saved either.
  EXPECT_EQ(tree.read("out.fit"), "<missing>");
  EXPECT_EQ(runBatch({"--help"}, true).code, batch::exit_code::kOutputFailed);
}

TEST(BatchHelp, HelpAndVersionGoToStandardOutput) {
  const Batch help = runBatch({"--help"});
  EXPECT_EQ(help.code, 0);
  // The help has to begin with the usage line; the options may then come in any order.
  EXPECT_EQ(help.out.rfind("Usage: vexa [/M]\n", 0), 0u);
  for (const char* option : {"--solve",          "--table",  "--graph", "--max-iter", "--tol-digit",
                             "--decimals",       "--format", "--start", "--target",   "--range",
                             "--fit-type",       "--save",   "--json",  "--refine",   "--display",
                             "--print",          "--fit",    "--x",     "--y",        "--sigma",
                             "--absolute-sigma", "--var",    "--set",   "--fix",      "--relative"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  EXPECT_EQ(runBatch({"--version"}).out, std::string("vexa ") + VEXA_VERSION + "\n");
}

#ifdef VEXA_HAVE_JSON
TEST(BatchJson, ResultOfASolveHoldsThePointTheValueAndTheRange) {
  const TempTree tree;
  tree.file("minimum.fit", fileText(kExamples / "minimum.fit"));
  // The tightest tolerance that --tol-digit accepts, so that x comes close enough to 2.25 for the
  // check below.
  const Batch b = runBatch({"--solve", "minimum.fit", "--json", "--tol-digit", "9"});
  ASSERT_EQ(b.code, 0) << b.err;
  const auto result = nlohmann::json::parse(b.out);
  EXPECT_EQ(result.at("file"), "minimum.fit");
  EXPECT_EQ(result.at("fitType"), 2);
  EXPECT_EQ(result.at("fitTypeName"), "Find function minimum");
  EXPECT_EQ(result.at("end"), "converged");
  // The x in the JSON is the solution of the global problem, bit for bit; the next check is the
  // one that tells whether it is right.
  EXPECT_EQ(result.at("x").get<Real>(), problem.solutionX[0]);
  EXPECT_NEAR(result.at("x").get<Real>(), 2.25, 1e-3);
  EXPECT_EQ(result.at("range"), nlohmann::json::array({0.0, 5.0}));
  // The sums belong to fits, and a search for a minimum must leave the key out, not give it as 0.
  EXPECT_FALSE(result.contains("sumOfSquares"));
}

TEST(BatchJson, ResultOfAFitHoldsTheSumsOfTheReport) {
  const TempTree tree;
  tree.file("in.fit", problemFile("a*x", 1, '*', FitType::NormalisedFit));
  const Batch b = runBatch({"--solve", "in.fit", "--json"});
  ASSERT_EQ(b.code, 0) << b.err;
  const auto result = nlohmann::json::parse(b.out);
  // Every data pair lies on y = 2x.
  EXPECT_NEAR(result.at("constants")[0].at("value").get<Real>(), 2, 1e-3);
  EXPECT_EQ(result["constants"][0].at("fitted"), true);
  EXPECT_EQ(result.at("rows"), 3);
  const Real sum = result.at("residualSumOfSquares").get<Real>();
  // The sum is divided by the 3 rows and not by the 2 degrees of freedom that remain beside one
  // constant. The polish's residual standard deviation does use the degrees of freedom, so the two
  // numbers differ for the same fit.
  EXPECT_EQ(result.at("standardDeviation").get<Real>(), std::sqrt(sum / 3));
  EXPECT_LT(result.at("sumOfSquares").get<Real>(), 1e-6);

  tree.file("bad.fit", problemFile("ln(a*x)", -1, '*', FitType::AbsoluteFit));
  // A failed search still has to print a complete JSON object, or parse would throw here.
  const auto failed = nlohmann::json::parse(runBatch({"--solve", "bad.fit", "--json"}).out);
  EXPECT_EQ(failed.at("end"), "evaluation error");
  EXPECT_EQ(failed.at("evaluationError"), "!ln(-1)");
}
#endif

// ---- --refine ----

class BatchRefine : public ::testing::Test {
 protected:
  void SetUp() override {
    // GoogleTest calls SetUp before each test of the fixture, and a skip in it keeps the test's
    // body from running, so the bodies can count on the polish.
    if (!fit::polishAvailable()) GTEST_SKIP() << "this build has no polish";
  }
};

// The number of correct significant digits of value against certified.
Real digits(Real value, Real certified) {
  // A value of 1.001 against 1 is off by 1e-3 and gives 3 digits. Equal values give the logarithm
  // of 0 and so plus infinity, which passes each lower bound. certified must not be 0, since it is
  // the divisor.
  return -std::log10(std::fabs(value - certified) / std::fabs(certified));
}

TEST_F(BatchRefine, ReportsThePolishedFitAfterTheReportOfItsConstants) {
  const TempTree tree;
  tree.file("misra.fit", fileText(kExamples / "nist" / "Misra1a-start1.fit"));
  const Batch b = runBatch({"--solve", "misra.fit", "--refine"});
  ASSERT_EQ(b.code, 0) << b.err;
  EXPECT_EQ(b.err, "");
  // The polish from the start values reached the minimum: the search did not run.
  EXPECT_EQ(b.out.find("the search of ^N"), std::string::npos);
  // NIST's certified values, to 9 digits at least.
  const auto values = constantValues();
  // The next two lines index the list, so a wrong count has to stop the test here.
  ASSERT_EQ(values.size(), 2u);
  EXPECT_GT(digits(values[0].second, 2.3894212918e2), 9);
  EXPECT_GT(digits(values[1].second, 5.5015643181e-4), 9);

  // The report of ^L for the polished constants, then the polish's section, then the ending.
  const std::size_t section = b.out.find("\r\n\r\n    Polish of the Fit\r\n");
  ASSERT_NE(section, std::string::npos) << b.out;
  fit::Program code;
  fit::ErrorPosition where;
  // The report below needs the compiled function. The global problem holds the polished constants
  // by now, so it is compiled from there; 0 means no error.
  ASSERT_EQ(fit::compileText(problem, problem.functionLines, code, where), 0);
  // The plain report ends in "\r\n\f". With --refine the section is put in before that ending, so
  // the text up to the section with the ending put back must equal the plain report.
  EXPECT_EQ(b.out.substr(0, section) + "\r\n\f", fit::solutionReportCopy(problem, code));
  EXPECT_EQ(b.out.substr(b.out.size() - 3), "\r\n\f");
  // The numbers hang together: the root of 0.1245513889 / 12 is 0.101879, the residual standard
  // deviation given for 12 degrees of freedom.
  for (const char* text :
       {"  Levenberg-Marquardt (MINPACK's lmder) from the start values:\r\n  converged",
        "  sum of squares 0.1245513889", " (at the start values 10780.2)\r\n",
        "  constant                 value     standard error\r\n", "        b1 =      238.9421291",
        "   +- 2.70701\r\n", "  residual standard deviation 0.101879 (12 degrees of freedom)\r\n",
        "  correlation   b1      b2\r\n        b1   1.000\r\n        b2  -0.999   1.000\r\n"})
    EXPECT_NE(b.out.find(text), std::string::npos) << text << "\n" << b.out;
}

TEST_F(BatchRefine, SearchesWhenThePolishFallsShortAndEndsAsThePolishEnds) {
  const TempTree tree;
  // sqrt(a - x) + 2 x fits best at a = 3, the edge of where f is defined, which is no minimum
  // the polish can reach; from a = 10 the search walks down to 3 and beyond, where it fails.
  tree.file("edge.fit", problemFile("sqrt(a-x)+2*x", 10, '*', FitType::AbsoluteFit));
  // First without --refine, to show that the search alone fails on this problem. The sum of
  // squares is 3a - 6: it falls from 24 at a = 10 to 3 at a = 3, and below 3 the root at x = 3 has
  // no value. The search is thus led straight to the edge.
  Batch b = runBatch({"--solve", "edge.fit", "--save", "out.fit"});
  ASSERT_EQ(b.code, kEvaluationError);
  b = runBatch({"--solve", "edge.fit", "--refine", "--save", "out.fit"});
  // The failed search does not decide the exit code here; the end of the polish does.
  EXPECT_EQ(b.code, batch::exit_code::kPolishShort);
  EXPECT_NE(b.err.find("; the polish goes on from the best point before it\n"), std::string::npos)
      << b.err;
  EXPECT_NE(b.err.find("vexa: edge.fit: the polish stopped short of a minimum: stopped at the "
                       "edge of where the function is defined, short of a minimum\n"),
            std::string::npos)
      << b.err;
  // The section must tell the three steps in turn: the polish from the start values, the search
  // that failed, and the polish from the search's best point.
  const std::string section = b.out.substr(b.out.find("    Polish of the Fit"));
  EXPECT_NE(section.find("from the start values:\r\n  stopped at the edge of where the function "
                         "is defined, short of a minimum\r\n"),
            std::string::npos)
      << section;
  EXPECT_NE(section.find("\r\n  then the search of ^N: failed at iteration "), std::string::npos);
  EXPECT_NE(section.find("\r\n  then Levenberg-Marquardt from the search's result:\r\n"),
            std::string::npos);
  // Its point is one where f succeeds, so it is saved.
  EXPECT_NE(tree.read("out.fit"), "<missing>");
  // The constant must lie on the side where f is defined, and close to the edge.
  EXPECT_GE(constantValues()[0].second, 3);
  EXPECT_LT(constantValues()[0].second, 3.001);

  // A fit that the polish takes to its minimum from the start values needs no search, whatever
  // the search's settings.
  tree.file("line.fit", problemFile("a*x", 1, '*', FitType::AbsoluteFit));
  // The same problem and limit without --refine end at the iteration limit in the table of errors
  // above, so exit code 0 shows that the search was left out.
  b = runBatch({"--solve", "line.fit", "--refine", "--max-iter", "1"});
  EXPECT_EQ(b.code, 0);
  EXPECT_EQ(b.err, "");
  EXPECT_EQ(constantValues()[0].second, 2);
}

TEST_F(BatchRefine, IsForTheFitsOnly) {
  const TempTree tree;
  tree.file("in.fit", problemFile("a*x", 1, '*', FitType::AbsoluteFit));
  // --fit-type 2 overrides the type in the file, and --refine must be judged by the type that
  // results.
  const Batch b = runBatch({"--solve", "in.fit", "--fit-type", "2", "--refine"});
  EXPECT_EQ(b.code, batch::exit_code::kUsage);
  EXPECT_EQ(b.err,
            "vexa: --refine: is for fit types 0 and 1; the problem's type of fit is 2 (see "
            "--fit-type)\n");
  EXPECT_EQ(b.out, "");
}

// ^R of the file, ^O twice (output to the disk file vexa.out) and F2 to the end of its report;
// compared with --refine on the same file in the same directory. `searched`: the polish from
// the start values falls short, so the panel of the search waits for a key too.
void expectRefineAsOnTheScreen(const std::string& name, bool searched) {
  SCOPED_TRACE(name);
  // The calls share one directory, so the output of the call before must go first. remove does not
  // mind if the file is not there.
  fs::remove("vexa.out");
  runVexa("{^R}" + name + "{Enter}{^O}{^O}{F2}" + (searched ? "{Wait}{Enter}" : "") +
          "{Wait}{Enter}");
  const std::string screenReport = fileText("vexa.out");
  // As with --solve, copied before the batch run puts its own constants into the global problem.
  const auto screenConstants = constantValues();
  ASSERT_NE(screenReport, "<missing>");
  const Batch batch = runBatch({"--solve", name, "--refine"});
  EXPECT_EQ(batch.out, screenReport);
  EXPECT_EQ(constantValues(), screenConstants);  // every bit
  // Holds the caller's `searched` against the report: a wrong flag would also send the wrong
  // number of keys to the screen.
  EXPECT_EQ(screenReport.find("then the search of ^N") != std::string::npos, searched);
}

TEST_F(BatchRefine, TheScreensPolishKeyIsRefine) {
  const TempTree tree;
  for (const fs::path& file : fitFiles(kExamples / "nist")) {
    tree.file(file.filename().string(), fileText(file));
    // For these problems the polish reaches the minimum from the start values, so no panel of a
    // search waits for a key.
    expectRefineAsOnTheScreen(file.filename().string(), false);
  }
  // The search and the second polish, after a first one that stops at the edge of where f is
  // defined.
  tree.file("edge.fit", problemFile("sqrt(a-x)+2*x", 10, '*', FitType::AbsoluteFit));
  expectRefineAsOnTheScreen("edge.fit", true);
}

// A plain TEST and not one of the fixture BatchRefine, which skips in just the build that this
// test needs.
TEST(BatchRefineUnavailable, SaysSoInABuildWithoutThePolish) {
  if (fit::polishAvailable()) GTEST_SKIP() << "this build has the polish";
  const TempTree tree;
  tree.file("in.fit", problemFile("a*x", 1, '*', FitType::AbsoluteFit));
  const Batch b = runBatch({"--solve", "in.fit", "--refine"});
  EXPECT_EQ(b.code, batch::exit_code::kUsage);
  EXPECT_EQ(b.err,
            "vexa: --refine: the polish is not in this build of vexa (it needs MINPACK, "
            "libcminpack-dev)\n");
}

#ifdef VEXA_HAVE_JSON
TEST_F(BatchRefine, JsonHoldsThePolishAndTheUncertainties) {
  const TempTree tree;
  tree.file("mgh.fit", fileText(kExamples / "nist" / "MGH09-start2.fit"));
  const Batch b = runBatch({"--solve", "mgh.fit", "--refine", "--json"});
  ASSERT_EQ(b.code, 0) << b.err;
  const auto result = nlohmann::json::parse(b.out);
  const auto& polish = result.at("polish");
  EXPECT_EQ(polish.at("converged"), true);
  EXPECT_GE(polish.at("iterations").get<int>(), 1);
  EXPECT_EQ(polish.at("searched"), false);
  EXPECT_EQ(polish.at("fromStartValues"), true);
  EXPECT_FALSE(polish.contains("searchSumOfSquares"));
  EXPECT_LT(polish.at("sumOfSquares").get<Real>(), polish.at("startSumOfSquares").get<Real>());
  // The sum of the polish and that of the result must be one number, since the constants reported
  // are the polished ones.
  EXPECT_EQ(polish.at("sumOfSquares"), result.at("sumOfSquares"));
  // The search did not run.
  EXPECT_EQ(result.at("end"), "not run");
  EXPECT_EQ(result.at("iterations"), 0);
  const auto& u = result.at("uncertainties");
  EXPECT_EQ(u.at("computed"), true);
  // The 11 observations of MGH09 less its 4 constants.
  EXPECT_EQ(u.at("degreesOfFreedom"), 7);
  // NIST's certified values and standard deviations of MGH09.
  const Real certified[4][2] = {{1.9280693458e-01, 1.1435312227e-02},
                                {1.9128232873e-01, 1.9633220911e-01},
                                {1.2305650693e-01, 8.0842031232e-02},
                                {1.3606233068e-01, 9.0025542308e-02}};
  ASSERT_EQ(result.at("constants").size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    const auto& c = result["constants"][k];
    EXPECT_GT(digits(c.at("value").get<Real>(), certified[k][0]), 8) << k;
    // Two digits fewer are asked of the standard errors than of the constants.
    EXPECT_GT(digits(c.at("standardError").get<Real>(), certified[k][1]), 6) << k;
    EXPECT_EQ(u.at("standardErrors")[k], c.at("standardError"));
    EXPECT_EQ(u.at("correlation")[k][k].get<Real>(), 1);
    // The correlation of two constants does not depend on their order, so the matrix must equal
    // its transpose; its diagonal was compared with 1 above.
    for (std::size_t j = 0; j < 4; ++j) EXPECT_EQ(u["correlation"][k][j], u["correlation"][j][k]);
  }
  // a does not move f: no minimum that determines it, and no numbers for its uncertainty.
  tree.file("flat.fit", problemFile("2*x+0*a", 1, '*', FitType::AbsoluteFit));
  const Batch flat = runBatch({"--solve", "flat.fit", "--refine", "--json"});
  // The search converges, as the checks below show, but the exit code follows the polish, which
  // finds a undetermined.
  EXPECT_EQ(flat.code, batch::exit_code::kPolishShort);
  const auto none = nlohmann::json::parse(flat.out);
  EXPECT_EQ(none.at("polish").at("converged"), false);
  EXPECT_EQ(none.at("polish").at("searched"), true);
  EXPECT_EQ(none.at("polish").at("startValuesEnd"),
            fit::polishEndText(fit::PolishEnd::Undetermined));
  EXPECT_EQ(none.at("end"), "converged");
  EXPECT_GT(none.at("iterations").get<int>(), 0);
  EXPECT_EQ(none.at("uncertainties").at("computed"), false);
  EXPECT_EQ(none.at("uncertainties").at("status"),
            fit::covarianceStatusText(fit::CovarianceStatus::Singular));
  // Uncertainties that could not be computed are left out; a 0 or a placeholder could be taken for
  // a result.
  EXPECT_FALSE(none["constants"][0].contains("standardError"));
  EXPECT_FALSE(none.at("uncertainties").contains("standardErrors"));
}
#endif

TEST(BatchProgress, LineIsDrawnInPlaceAtMostTenTimesASecondAndRemovedAtTheEnd) {
  const TempTree tree;
  tree.file("decay.fit", fileText(kExamples / "decay.fit"));
  // A clock that the test moves itself, so the rate of the drawings does not depend on the speed
  // of the machine.
  std::int64_t clock = 0;
  std::string err;
  batch::BatchStreams streams;
  streams.out = [](std::string_view) { return true; };
  streams.err = [&](std::string_view text) { err += text; };
  streams.milliseconds = [&] { return clock += 7; };  // every look at the clock: 7 ms later
  streams.errIsTerminal = true;
  ASSERT_EQ(
      batch::runBatch({"--solve", "decay.fit", "--max-iter", "100", "--tol-digit", "9"}, streams),
      kIterationLimit);
  const auto draws = std::count(err.begin(), err.end(), '\r');
  // Kept now, because the second run below moves the same clock on.
  const std::int64_t elapsed = clock;
  EXPECT_GE(draws, 3);
  EXPECT_LE(draws, elapsed / batch::ProgressLine::kInterval + 2);  // and the one that removes it
  // Each drawing is "\r" and the line; blanks over the last one remove it before the message.
  EXPECT_EQ(err.rfind("\riteration ", 0), 0u);
  const std::string lines = err.substr(0, err.find("vexa: "));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), '\r');
  // The output ends in a drawing, a '\r', blanks and a last '\r'. Take "\rab \r  \r": the search
  // from size - 2 = 6 passes over the last '\r' and finds the one at 4, and the next search finds
  // the one at 0. The drawing is then "ab " and the blanks are the two characters at 5 and 6.
  const std::size_t blanks = lines.rfind('\r', lines.size() - 2);
  const std::size_t last = lines.rfind('\r', blanks - 1);
  EXPECT_EQ(lines.substr(last, 11), "\riteration ");
  const std::string drawn = lines.substr(last + 1, blanks - last - 1);
  // The blanks must cover the drawing up to its last visible character; blanks at its own end need
  // no covering. In the example "ab " asks for two.
  EXPECT_EQ(lines.substr(blanks + 1, lines.size() - blanks - 2),
            std::string(drawn.find_last_not_of(' ') + 1, ' '));
  EXPECT_NE(err.find("vexa: decay.fit: ** MAXIT"), std::string::npos);

  // Without a terminal nothing but the message.
  streams.errIsTerminal = false;
  err.clear();
  batch::runBatch({"--solve", "decay.fit", "--max-iter", "100", "--tol-digit", "9"}, streams);
  // A log or a pipe must not receive the carriage returns of a line drawn in place.
  EXPECT_EQ(err.find('\r'), std::string::npos);
}

TEST(BatchProgress, TextShowsWhatThePanelShows) {
  fit::Problem p;
  fit::resetProblem(p);
  fit::FitRun run;
  run.iteration = 0;
  run.shownValue = 12.5;
  // The tolerance 1e-4 is the one that resetProblem leaves. A fit shows its value as SSQ err, and
  // at iteration 0 there is no spread in the text.
  EXPECT_EQ(batch::progressText(p, run), "iteration 0   SSQ err = 12.5   tol = 1e-4");
  p.fitType = FitType::FindMaximum;
  run.iteration = 42;
  run.spread = 0.000123;
  // A search for a maximum shows f value instead, and the spread 0.000123 is written with an
  // exponent, as 1.23e-4.
  EXPECT_EQ(batch::progressText(p, run),
            "iteration 42   f value = 12.5   spread = 1.23e-4   tol = 1e-4");
}

}  // namespace
}  // namespace vexa::testing
