// prn2png: turns a captured printer stream (such as vexa.prn) into one PNG file per page.
//   prn2png [-r DPI] [-p DESCRIPTION] STREAM OUTPUT
// writes OUTPUT-1.png, OUTPUT-2.png, ... at DPI dots per inch (default 144), reading the
// graphics prefixes and densities from the printer description file DESCRIPTION (default: the
// built-in description, or printer.grf when the current directory has one).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/graphics_encoders.h"
#include "tools/printer_stream.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: prn2png [-r DPI] [-p DESCRIPTION] STREAM OUTPUT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vexa;
  int dpi = 144;
  std::string descriptionFile;
  int i = 1;
  for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
    const std::string option = argv[i];
    if (option == "-r") {
      dpi = std::atoi(argv[i + 1]);
    } else if (option == "-p") {
      descriptionFile = argv[i + 1];
    } else {
      return usage();
    }
  }
  if (argc - i != 2 || dpi < 10 || dpi > 1200) return usage();
  if (!platform::canWritePng()) {
    std::fprintf(stderr, "prn2png: this build has no PNG support (libpng)\n");
    return 1;
  }
  plot::PrinterDescription description;
  if (!descriptionFile.empty()) {
    if (!plot::readPrinterDescription(descriptionFile, description)) {
      std::fprintf(stderr, "prn2png: cannot read %s\n", descriptionFile.c_str());
      return 1;
    }
  } else {
    plot::readPrinterDescription(plot::kPrinterDescriptionFile, description);
  }
  std::ifstream in(argv[i], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "prn2png: cannot open %s\n", argv[i]);
    return 1;
  }
  const std::string stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto pages = tools::decodePrinterStream(stream, description, dpi);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const std::string name = std::string(argv[i + 1]) + "-" + std::to_string(p + 1) + ".png";
    if (!platform::writePng(tools::pageToFramebuffer(pages[p]), name)) {
      std::fprintf(stderr, "prn2png: cannot write %s\n", name.c_str());
      return 1;
    }
    std::printf("%s: %d x %d\n", name.c_str(), pages[p].width, pages[p].height);
  }
  if (pages.empty()) std::printf("prn2png: no page in %s\n", argv[i]);
  return 0;
}
