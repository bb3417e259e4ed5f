// make_completion TEMPLATE OUTPUT: writes the shell's completion script for vexa, TEMPLATE with
// @VEXA_OPTIONS@ replaced by every option of vexa's own option table, so that the completion
// offers exactly what the command line takes. Run by the build.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "batch/command_line.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_completion TEMPLATE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::stringstream text;
  text << in.rdbuf();
  if (!in) {
    std::cerr << "make_completion: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string options;
  for (std::string_view name : vexa::batch::optionNames()) {
    if (!options.empty()) options += ' ';
    options += name;
  }
  std::string script = text.str();
  const std::string placeholder = "@VEXA_OPTIONS@";
  const std::size_t at = script.find(placeholder);
  if (at == std::string::npos) {
    std::cerr << "make_completion: " << argv[1] << " has no " << placeholder << "\n";
    return 1;
  }
  script.replace(at, placeholder.size(), options);
  std::ofstream out(argv[2]);
  out << script;
  out.close();
  if (!out) {
    std::cerr << "make_completion: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
