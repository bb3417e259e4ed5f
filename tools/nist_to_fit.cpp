// nist_to_fit: turns NIST StRD nonlinear regression files into vexa data files.
//
//   nist_to_fit [-o DIR] [--list] FILE.dat...
//
// For each one-variable problem it writes DIR/NAME-start1.fit and DIR/NAME-start2.fit (the
// problem from each set of NIST's start values) and DIR/NAME.cert (the certified values). With
// --list it also prints a Markdown table row per problem. Problems with more than one x
// variable are skipped with a note.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "files/data_file.h"
#include "platform/host_files.h"
#include "tools/nist_problem.h"

namespace {

using namespace vexa;

// Converts one file; false when it could not be read or written.
bool convert(const std::string& source, const std::string& dir, bool list) {
  std::ifstream in(source);
  tools::NistProblem nist;
  std::string error;
  if (!in) {
    std::cerr << source << ": cannot be read\n";
    return false;
  }
  const bool read = tools::readNistProblem(in, nist, error);
  if (nist.predictors != 1) {
    std::cerr << source << ": skipped, the model has " << nist.predictors << " x variables\n";
    return true;
  }
  if (!read) {
    std::cerr << source << ": " << error << "\n";
    return false;
  }
  const std::string model = tools::modelInVexaSyntax(nist.model);
  if (model.empty() || tools::functionLinesOf(model).empty()) {
    std::cerr << source << ": the model " << nist.model << " has no form in vexa's syntax\n";
    return false;
  }
  for (int start = 1; start <= 2; ++start) {
    fit::Problem p;
    plot::GraphSettings g;
    tools::buildVexaProblem(nist, start, p, g);
    const std::string path = dir + "/" + nist.name + "-start" + std::to_string(start) + ".fit";
    if (!platform::replaceFile(path, files::dataFileText(p, g))) {
      std::cerr << path << ": cannot be written\n";
      return false;
    }
  }
  if (!platform::replaceFile(dir + "/" + nist.name + ".cert", tools::certifiedText(nist))) {
    std::cerr << dir << "/" << nist.name << ".cert: cannot be written\n";
    return false;
  }
  if (list)
    std::cout << "| " << nist.name << " | " << nist.difficulty << " | " << nist.parameters.size()
              << " | " << nist.observations << " | `" << model << "` |\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = ".";
  bool list = false;
  std::vector<std::string> sources;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-o" && i + 1 < argc)
      dir = argv[++i];
    else if (arg == "--list")
      list = true;
    else
      sources.push_back(arg);
  }
  if (sources.empty()) {
    std::cerr << "usage: nist_to_fit [-o DIR] [--list] FILE.dat...\n";
    return 2;
  }
  bool ok = true;
  for (const std::string& source : sources) ok = convert(source, dir, list) && ok;
  return ok ? 0 : 1;
}
