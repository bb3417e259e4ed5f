// Fuzz target: any bytes as a help file. It is opened, every page is read, its links are
// scanned and their texts taken, and its body is drawn show point by show point in colour and
// in monochrome; the same bytes are read as a slide show. Where the bytes open, the dump writes
// them back as source, and a dump that compiles must dump to the same text again. Nothing may
// crash, hang or read outside what was allocated.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "help/help_file.h"
#include "help/page_render.h"
#include "help/slide_show.h"
#include "tools/helpc/help_dump.h"
#include "tools/helpc/help_source.h"

namespace {

using namespace vexa;

void drawPage(const help::Page& page, const help::PageLook& look, bool colour) {
  help::WorkBuffer buffer;
  help::PageDrawing drawing(page, look, colour, 1, buffer);
  int delay = 0;
  while (drawing.drawToShowPoint(delay)) {
  }
  for (const help::LinkPlace& place : drawing.links())
    if (place.line > 0 && (place.column < 1 || place.length < 0)) __builtin_trap();
}

void readEveryPage(help::HelpFile& file) {
  help::PageLook look;
  for (int k = 0; k <= file.pageCount + 1; ++k) {
    help::Page page;
    if (!help::readPage(file, k, page)) continue;
    if (page.title.size() > help::kMaxTitle || page.links.size() > help::kMaxLinks)
      __builtin_trap();
    for (const std::size_t marker : page.links) help::linkText(page.body, marker);
    help::applyTrailer(page.trailer, k % 2 == 0, look);
    drawPage(page, look, true);
    drawPage(page, look, false);
  }
  for (int k = 1; k <= file.categoryCount; ++k) {
    const help::PageRange range = help::categoryPages(file, k);
    if (range.first > range.last || help::categoryOfPage(file, range.last) != k) __builtin_trap();
  }
}

// A dump that compiles must come back as the same text.
void dumpAgain(help::HelpFile& file) {
  std::string source, error;
  if (!helpc::dumpHelpFile(file, source, error)) return;
  const helpc::CompileResult compiled = helpc::compileHelpSource(source);
  if (!compiled.ok()) return;
  help::HelpFile again;
  if (help::openHelpBytes(helpc::writeHelpFile(compiled.book), file.name, again) !=
      help::OpenResult::Opened)
    __builtin_trap();
  std::string second;
  if (!helpc::dumpHelpFile(again, second, error) || second != source) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  help::HelpFile file;
  if (help::openHelpBytes(bytes, "fuzz", file) == help::OpenResult::Opened) {
    readEveryPage(file);
    dumpAgain(file);
  }
  help::SlideShowReader slides;
  slides.openText(std::string(bytes.begin(), bytes.end()));
  slides.skipLine();
  for (help::SlideStep step; slides.nextStep(step);) {
  }
  return 0;
}
