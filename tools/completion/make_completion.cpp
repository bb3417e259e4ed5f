// make_completion TEMPLATE OUTPUT: writes the shell's completion script for vexa, TEMPLATE with
// @VEXA_OPTIONS@ replaced by every option of vexa's own option table and @VEXA_OPTION_WORDS@ by
// the words of those that take one of a few, so that the completion offers exactly what the
// command line takes. Run by the build.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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
  std::string options, optionWords;
  for (std::string_view name : vexa::batch::optionNames()) {
    if (!options.empty()) options += ' ';
    options += name;
    const std::vector<std::string_view> words = vexa::batch::optionWords(name);
    if (words.empty()) continue;
    optionWords += "        " + std::string(name) + ") COMPREPLY=($(compgen -W \"";
    for (std::size_t k = 0; k < words.size(); ++k)
      optionWords += (k ? " " : "") + std::string(words[k]);
    optionWords += "\" -- \"$cur\")); return ;;\n";
  }
  if (!optionWords.empty()) optionWords.pop_back();  // the template ends the line
  std::string script = text.str();
  for (const auto& [placeholder, value] :
       {std::pair<std::string, std::string>{"@VEXA_OPTION_WORDS@", optionWords},
        {"@VEXA_OPTIONS@", options}}) {
    const std::size_t at = script.find(placeholder);
    if (at == std::string::npos) {
      std::cerr << "make_completion: " << argv[1] << " has no " << placeholder << "\n";
      return 1;
    }
    script.replace(at, placeholder.size(), value);
  }
  std::ofstream out(argv[2]);
  out << script;
  out.close();
  if (!out) {
    std::cerr << "make_completion: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
