// helpc: compiles help source into a help file, or writes a help file back as help source.
//   helpc SOURCE -o HELPFILE          compile (faults go to standard error with their line)
//   helpc --dump HELPFILE [-o SOURCE] dump (to standard output without -o)
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "help/help_file.h"
#include "platform/host_files.h"
#include "tools/helpc/help_dump.h"
#include "tools/helpc/help_source.h"

namespace {

using namespace vexa;

// Command line front end that turns help source into a help file or back again. main sorts the
// arguments and passes input and output to compile or dump. Both build the complete result in
// memory before they replace the output, so a faulty input leaves an existing output file as it
// was. The exit status is 0 for success, 1 when reading, converting or writing fails, and 2 for a
// wrong command line.
constexpr const char* kUsage =
    "usage: helpc SOURCE -o HELPFILE           compile help source into a help file\n"
    "       helpc --dump HELPFILE [-o SOURCE]  write a help file back as help source\n";

bool readFile(const std::string& path, std::string& text) {
  // Binary mode hands over the bytes as stored, so line ends are not translated on any platform.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

int compile(const std::string& source, const std::string& output) {
  std::string text;
  if (!readFile(source, text)) {
    std::cerr << "helpc: cannot read " << source << "\n";
    return 1;
  }
  const helpc::CompileResult result = helpc::compileHelpSource(text);
  // Printed before the result is tested, so that warnings also show up when the compilation
  // succeeds.
  for (const helpc::Diagnostic& d : result.diagnostics)
    std::cerr << helpc::formatDiagnostic(source, d) << "\n";
  if (!result.ok()) return 1;
  const std::vector<std::uint8_t> bytes = helpc::writeHelpFile(result.book);
  if (!platform::replaceFile(output, {reinterpret_cast<const char*>(bytes.data()), bytes.size()})) {
    std::cerr << "helpc: cannot write " << output << "\n";
    return 1;
  }
  return 0;
}

int dump(const std::string& input, const std::string& output) {
  help::HelpFile file;
  switch (help::openHelpFile(input, file)) {
    case help::OpenResult::Opened: break;
    case help::OpenResult::NotFound: std::cerr << "helpc: cannot read " << input << "\n"; return 1;
    case help::OpenResult::NotHelpFile:
      std::cerr << "helpc: " << input << " is not a help file\n";
      return 1;
    case help::OpenResult::ReadError:
      std::cerr << "helpc: " << input << ": the header or the category index is damaged\n";
      return 1;
  }
  std::string source;
  std::string error;
  if (!helpc::dumpHelpFile(file, source, error)) {
    std::cerr << "helpc: " << input << ": " << error << "\n";
    return 1;
  }
  // main lets output be empty only for a dump; compile gets a name in any case.
  if (output.empty()) {
    std::cout << source;
    return std::cout.good() ? 0 : 1;
  }
  if (!platform::replaceFile(output, source)) {
    std::cerr << "helpc: cannot write " << output << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  bool dumping = false;
  std::string input;
  std::string output;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A second --dump fails this test, matches no later branch because it starts with "-", and so
    // ends in the usage error. The same happens to a -o with nothing after it.
    if (args[i] == "--dump" && !dumping) {
      dumping = true;
    } else if (args[i] == "-o" && i + 1 < args.size() && output.empty()) {
      output = args[++i];
    } else if (args[i] == "-h" || args[i] == "--help") {
      // Help that was asked for is no error, so it goes to standard output with status 0.
      std::cout << kUsage;
      return 0;
    } else if (input.empty() && !args[i].starts_with("-")) {
      input = args[i];
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (input.empty() || (!dumping && output.empty())) {
    std::cerr << kUsage;
    return 2;
  }
  return dumping ? dump(input, output) : compile(input, output);
}
