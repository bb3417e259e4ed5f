// The command line: which lines start a run without the screen, and what they ask for.
#include "batch/command_line.h"

#include <gtest/gtest.h>

namespace vexa::batch {
namespace {

// Two rules are pinned here: a word starting with "--" counts wherever it stands, while a short
// name such as -h counts only in first place. So {"/M", "-h"} still starts the screen, but {"/M",
// "--bogus"} does not.
TEST(CommandLine, OnlyALineWithoutOptionsStartsTheScreen) {
  EXPECT_FALSE(isBatchCommandLine({}));
  EXPECT_FALSE(isBatchCommandLine({"/M"}));
  EXPECT_FALSE(isBatchCommandLine({"/m", "decay.fit", "-x"}));  // the words after it are ignored
  EXPECT_FALSE(isBatchCommandLine({"decay.fit"}));
  EXPECT_FALSE(isBatchCommandLine({"/M", "-h"}));  // a short name counts only as the first word
  EXPECT_TRUE(isBatchCommandLine({"--solve", "a.fit"}));
  // The word that names the action need not come first; a setting with its value joined by "=" may
  // precede it.
  EXPECT_TRUE(isBatchCommandLine({"--max-iter=5", "--solve", "a.fit"}));
  EXPECT_TRUE(isBatchCommandLine({"--help"}));
  EXPECT_TRUE(isBatchCommandLine({"-h"}));
  EXPECT_TRUE(isBatchCommandLine({"-V"}));
  // A word starting with "--" anywhere never starts the screen: the parse reports it.
  EXPECT_TRUE(isBatchCommandLine({"--frobnicate"}));
  EXPECT_TRUE(isBatchCommandLine({"--solv", "decay.fit"}));
  EXPECT_TRUE(isBatchCommandLine({"/M", "--bogus"}));
  EXPECT_TRUE(isBatchCommandLine({"/m", "--solve", "a.fit"}));
}

TEST(CommandLine, ShortNamesOfHelpAndVersion) {
  for (const auto& [word, action] : std::vector<std::pair<std::string, BatchAction>>{
           {"-h", BatchAction::Help}, {"-V", BatchAction::Version}, {"-v", BatchAction::Version}}) {
    SCOPED_TRACE(word);
    // Fresh options and error text for each word, so that an action set in one pass cannot satisfy
    // the check of the next.
    BatchOptions o;
    std::string error;
    ASSERT_TRUE(parseBatchCommandLine({word}, o, error)) << error;
    EXPECT_EQ(o.action, action);
  }
}

// What standard error shows for a command line the parse refuses.
std::string refusal(const std::vector<std::string>& args) {
  // The check is EXPECT and not ASSERT because gtest's fatal assertions return without a value,
  // which a function returning a string does not allow. The raw error goes through usageErrorText,
  // so callers compare the finished text with its "vexa: " prefix and last newline.
  BatchOptions o;
  std::string error;
  EXPECT_FALSE(parseBatchCommandLine(args, o, error));
  return usageErrorText(error);
}

TEST(CommandLine, AnUnknownOptionIsNamedWithTheOptionMostLikelyMeant) {
  // Each message is the part after "vexa: unknown option ", without the last newline; the loop
  // adds both. The refused word is quoted whole, value included, but the guess is a bare name:
  // '--tol=5' leads to --tol-digit.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--solv", "decay.fit"}, "'--solv' (see vexa --help)\nvexa: did you mean --solve?"},
      {{"--solve", "a.fit", "--max-iters", "5"},
       "'--max-iters' (see vexa --help)\n"
       "vexa: did you mean --max-iter?"},
      {{"--solve", "a.fit", "--tol=5"},
       "'--tol=5' (see vexa --help)\nvexa: did you mean --tol-digit?"},
      {{"--tabel", "a.fit", "0", "1", "2"},
       "'--tabel' (see vexa --help)\n"
       "vexa: did you mean --table?"},
      {{"--solve", "a.fit", "--JSON"}, "'--JSON' (see vexa --help)\nvexa: did you mean --json?"},
      {{"--frobnicate"}, "'--frobnicate' (see vexa --help)"},
      {{"--s", "a.fit"}, "'--s' (see vexa --help)"},  // too short to guess from
      {{"--sa", "a.fit"}, "'--sa' (see vexa --help)"},
      // As near to --solve as to --save: no guess.
      {{"--sove", "a.fit"}, "'--sove' (see vexa --help)"},
      // Options found anywhere, even after words the screen would ignore.
      {{"/M", "--bogus"}, "'--bogus' (see vexa --help)"},
      {{"decay.fit", "--solv"}, "'--solv' (see vexa --help)\nvexa: did you mean --solve?"},
      {{"--"}, "'--' (see vexa --help)"},
  };
  for (const auto& [args, message] : cases) {
    // The trace shows the last word, which is not always the refused one ("decay.fit" in the first
    // case). Each case needs at least one word, since back() on an empty vector is undefined.
    SCOPED_TRACE(args.back());
    EXPECT_EQ(refusal(args), "vexa: unknown option " + message + "\n");
  }
  // A known option after a word of the screen's command line: the word is reported.
  EXPECT_EQ(refusal({"/m", "--solve", "a.fit"}),
            "vexa: unexpected argument '/m'\nTry 'vexa --help' for the options.\n");
}

// A refused line marks the test as failed but still returns the options, so the checks that follow
// in the caller may fail as well; the first failure, with its error text, is the one to read.
BatchOptions parsed(const std::vector<std::string>& args) {
  BatchOptions options;
  std::string error;
  EXPECT_TRUE(parseBatchCommandLine(args, options, error)) << error;
  return options;
}

TEST(CommandLine, SolveTakesItsSettingsInAnyOrder) {
  // Values are given both as the next word and after "=". "-.5" and "-5" start with a dash yet
  // must be read as the numbers of --start and --range, not as options.
  const BatchOptions o = parsed(
      {"--max-iter", "2000",       "--solve",    "p.fit", "--tol-digit=7", "--decimals", "3",
       "--format",   "Scientific", "--start",    "-.5",   "--target",      "1e-3",       "--range",
       "5",          "-5",         "--fit-type", "4",     "--save",        "out.fit",    "--json"});
  EXPECT_EQ(o.action, BatchAction::Solve);
  EXPECT_EQ(o.file, "p.fit");
  EXPECT_EQ(o.maxIter, 2000);
  EXPECT_EQ(o.tolDigit, 7);
  EXPECT_EQ(o.decimals, 3);
  EXPECT_EQ(o.format, core::RealKind::Scientific);
  EXPECT_EQ(o.start, -0.5);
  // An exact comparison: the text must be read to the same value the compiler gives the literal,
  // not merely a close one.
  EXPECT_EQ(o.target, 1e-3);
  EXPECT_EQ(o.rangeMin, 5);  // put in order by the run, as the form does
  EXPECT_EQ(o.rangeMax, -5);
  EXPECT_EQ(o.fitType, 4);
  EXPECT_EQ(o.savePath, "out.fit");
  EXPECT_TRUE(o.json);

  // Without their options these settings must all test as false. The save path is a string, which
  // has no such test, so it is compared with empty text.
  const BatchOptions plain = parsed({"--solve", "p.fit"});
  EXPECT_FALSE(plain.maxIter || plain.tolDigit || plain.decimals || plain.format || plain.start ||
               plain.target || plain.rangeMin || plain.fitType || plain.json);
  EXPECT_EQ(plain.savePath, "");
}

TEST(CommandLine, SolveTakesEveryFileAfterIt) {
  // Options between the files do not end the list: --json takes no value, so b.fit is a file, and
  // --jobs=3 carries its own, leaving c.fit as the third.
  const BatchOptions o = parsed({"--solve", "a.fit", "--json", "b.fit", "--jobs=3", "c.fit"});
  EXPECT_EQ(o.files, (std::vector<std::string>{"a.fit", "b.fit", "c.fit"}));
  // The first of the files is also kept on its own, and a single file still fills the list.
  EXPECT_EQ(o.file, "a.fit");
  EXPECT_EQ(o.jobs, 3);
  EXPECT_EQ(parsed({"--solve", "a.fit"}).files, std::vector<std::string>{"a.fit"});
  EXPECT_FALSE(parsed({"--solve", "a.fit"}).jobs);
}

TEST(CommandLine, FitListsMayHaveBlanksAroundTheirWords) {
  const BatchOptions o =
      parsed({"--fit", "a*x+b", "d.csv", "--set", "a = 2, b=-.5 ", "--fix", " b, a"});
  // The order given is kept, and blanks go from around names and values alike: "b=-.5 " gives b
  // the value -0.5.
  EXPECT_EQ(o.startValues, (std::vector<std::pair<std::string, Real>>{{"a", 2}, {"b", -0.5}}));
  EXPECT_EQ(o.fixed, (std::vector<std::string>{"b", "a"}));
  BatchOptions bad;
  std::string error;
  // Blanks inside a value are not dropped: "1 2" stays one text, which is no number, and the error
  // quotes it with the constant's name.
  EXPECT_FALSE(parseBatchCommandLine({"--fit", "a*x", "d.csv", "--set", "a=1 2"}, bad, error));
  EXPECT_EQ(error, "--set needs a number for a, not '1 2'");
}

TEST(CommandLine, TableAndGraphTakeTheirWords) {
  // The three words after the file are the start, the end and the step count, so "-1" is a number
  // here too.
  const BatchOptions t = parsed({"--table", "p.fit", "-1", "2.5", "10", "--format", "auto"});
  EXPECT_EQ(t.action, BatchAction::Table);
  EXPECT_EQ(t.tableFrom, -1);
  EXPECT_EQ(t.tableTo, 2.5);
  EXPECT_EQ(t.tableSteps, 10);
  EXPECT_EQ(t.format, core::RealKind::Auto);

  const BatchOptions g = parsed({"--graph", "p.fit", "out.png", "--display", "HERC"});
  EXPECT_EQ(g.action, BatchAction::Graph);
  EXPECT_EQ(g.picturePath, "out.png");
  // The display name is matched without regard to case and stored in lower case.
  EXPECT_EQ(g.display, "herc");
  // The picture need not follow the file directly: "ega" goes to --display, and the next free word
  // becomes the path.
  EXPECT_EQ(parsed({"--graph", "p.fit", "--display", "ega", "late.png"}).picturePath, "late.png");
  // A printer file stands in for the picture, so the line is accepted with the picture path left
  // empty.
  const BatchOptions printed = parsed({"--graph", "p.fit", "--print", "out.prn"});
  EXPECT_EQ(printed.picturePath, "");
  EXPECT_EQ(printed.printPath, "out.prn");
  EXPECT_FALSE(printed.screenBackground);
  EXPECT_TRUE(parsed({"--graph", "p.fit", "out.svg", "--background", "Black"}).screenBackground);
  EXPECT_FALSE(
      parsed({"--solve", "p.fit", "--graph", "o.PDF", "--background=white"}).screenBackground);

  // The three refusals share one error string, and each is compared whole, so a new message must
  // replace the earlier one and not be added to it.
  BatchOptions o;
  std::string error;
  EXPECT_FALSE(parseBatchCommandLine({"--graph", "p.fit"}, o, error));
  EXPECT_EQ(error,
            "--graph needs a picture file to write (OUT.png, OUT.svg or OUT.pdf), or --print and "
            "a printer file");
  EXPECT_FALSE(parseBatchCommandLine({"--graph", "p.fit", "a.png", "--display", "vga2"}, o, error));
  EXPECT_EQ(error, "--display needs vga, ega, cga, mcga, herc, att or pc3270, not 'vga2'");
  // One picture is taken per line; the second path has no place left and is reported by name.
  EXPECT_FALSE(parseBatchCommandLine({"--graph", "p.fit", "a.png", "b.png"}, o, error));
  EXPECT_EQ(error, "unexpected argument 'b.png'");
}

}  // namespace
}  // namespace vexa::batch
