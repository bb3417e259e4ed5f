// Every NIST problem of examples/nist from both starts through the batch run of
// `vexa --solve FILE --refine --json`, all in this one process: the same code path as the
// command line (the file read, the compile, the refined fit, the uncertainties, the JSON), with
// no process to start. Prints one line per file, its name and the fastest of --repeat runs in
// milliseconds, then "total" and the fastest pass over all of them. bench/nist_refine.py reads
// it beside SciPy's times.
//
//   nist_one_process [--repeat N] [DIRECTORY]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/batch_run.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  int repeat = 5;
  std::filesystem::path directory = VEXA_EXAMPLES_DIR "/nist";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (arg.rfind("--", 0) == 0) {
      std::fprintf(stderr, "usage: %s [--repeat N] [DIRECTORY]\n", argv[0]);
      return 2;
    } else {
      directory = arg;
    }
  }
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    if (entry.path().extension() == ".fit") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "no .fit files in %s\n", directory.c_str());
    return 1;
  }

  // What a run writes is kept (and dropped), as a pipe would take it.
  std::string out, err;
  vexa::batch::BatchStreams streams;
  streams.out = [&out](std::string_view text) {
    out.assign(text);
    return true;
  };
  streams.err = [&err](std::string_view text) { err.append(text); };
  streams.milliseconds = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
  };

  std::vector<double> fastest(files.size(), 1e300);
  double fastestPass = 1e300;
  int failed = 0;
  for (int pass = 0; pass < repeat; ++pass) {
    const auto passStart = Clock::now();
    for (std::size_t k = 0; k < files.size(); ++k) {
      const auto start = Clock::now();
      const int code = vexa::batch::runBatch({"--solve", files[k], "--refine", "--json"}, streams);
      fastest[k] = std::min(fastest[k], millisecondsSince(start));
      if (code != 0 && pass == 0) {
        std::fprintf(stderr, "%s: exit code %d\n%s", files[k].c_str(), code, err.c_str());
        ++failed;
      }
      err.clear();
    }
    fastestPass = std::min(fastestPass, millisecondsSince(passStart));
  }
  for (std::size_t k = 0; k < files.size(); ++k)
    std::printf("%s %.4f\n", std::filesystem::path(files[k]).filename().c_str(), fastest[k]);
  std::printf("total %.4f\n", fastestPass);
  return failed > 0 ? 1 : 0;
}
