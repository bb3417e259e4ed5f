// The help-file reader and the page drawing on a file at the reader's limits: reading one page
// from disk (what every page shown costs), drawing it into the work buffer, and reading all
// 2000 pages (what a search through the file costs); then the same through the viewer on the
// headless device: a page turned, and a search through every page that finds nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "help/help_file.h"
#include "help/page_render.h"
#include "help/viewer.h"
#include "platform/headless_device.h"
#include "platform/keys.h"
#include "screen/console.h"
#include "screen/popups.h"
#include "tools/helpc/help_book.h"

namespace {

using namespace vexa;
using namespace std::string_literals;

// 2000 pages in 20 categories, each of 22 lines with 3 links, a colour change and a repeat per
// line and a show point at the end: about 2.3 KB of body per page.
const std::string& bigHelpFile() {
  static const std::string path = [] {
    helpc::HelpBook book;
    book.header = {1, 1, 80, 25};
    for (int k = 0; k < 20; ++k) book.categories.push_back({"c" + std::to_string(k), k * 100 + 1});
    for (int p = 0; p < help::kMaxPages; ++p) {
      helpc::BookPage page;
      page.title = "Page " + std::to_string(p + 1);
      for (int line = 0; line < 22; ++line) {
        page.body +=
            "Some text \x02\x1e\x0f"
            "bright\x02\x00\x00 and "s;
        for (int l = 0; l < 3; ++l)
          page.body +=
              "\x01\x00\x02"
              "a link\x01 "s;
        page.body += "\x00\x08\xc4\r"s;
      }
      page.body += "\x00\x00\x00"s;
      page.trailer = {1, 1, 80, 25, {0x1F, 0x17, 0x1E, 0x71}, {0x0F, 0x07, 0x0F, 0x70}, 2};
      book.pages.push_back(page);
    }
    const std::vector<std::uint8_t> bytes = helpc::writeHelpFile(book);
    const std::string file = "/tmp/vexa_help_bench.hlp";
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
    std::fclose(f);
    return file;
  }();
  return path;
}

help::HelpFile openBig() {
  help::HelpFile file;
  if (help::openHelpFile(bigHelpFile(), file) != help::OpenResult::Opened) std::abort();
  return file;
}

void BM_ReadPage(benchmark::State& state) {
  help::HelpFile file = openBig();
  help::Page page;
  int k = 0;
  for (auto _ : state) {
    if (!help::readPage(file, 1 + (k++ * 37) % help::kMaxPages, page)) std::abort();
    benchmark::DoNotOptimize(page.links.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size));
}
BENCHMARK(BM_ReadPage);

void BM_DrawPage(benchmark::State& state) {
  help::HelpFile file = openBig();
  help::Page page;
  if (!help::readPage(file, 1000, page)) std::abort();
  help::PageLook look;
  help::applyTrailer(page.trailer, true, look);
  help::WorkBuffer buffer;
  for (auto _ : state) {
    help::PageDrawing drawing(page, look, true, 5, buffer);
    int delay = 0;
    while (drawing.drawToShowPoint(delay)) {
    }
    benchmark::DoNotOptimize(buffer.cells[0][0]);
  }
}
BENCHMARK(BM_DrawPage);

void BM_ReadEveryPage(benchmark::State& state) {
  help::HelpFile file = openBig();
  help::Page page;
  for (auto _ : state)
    for (int k = 1; k <= file.pageCount; ++k)
      if (!help::readPage(file, k, page)) std::abort();
}
BENCHMARK(BM_ReadEveryPage)->Unit(benchmark::kMillisecond);

// The viewer over the big file on a headless device, pages without pauses.
platform::HeadlessDevice& viewerOnBigFile() {
  static platform::HeadlessDevice device;
  screen::attachDevice(device);
  screen::initPopups();
  help::initHelp();
  help::saveAppScreen();
  help::openHelp(bigHelpFile());
  if (!help::viewer.helpOpen) std::abort();
  return device;
}

void BM_ViewerTurnPage(benchmark::State& state) {
  viewerOnBigFile();
  const platform::Key next[] = {platform::key::PgDn}, previous[] = {platform::key::PgUp};
  bool forward = true;
  for (auto _ : state) {
    help::showHelp(help::kSlideCategory, forward ? std::span(next) : std::span(previous));
    forward = !forward;
  }
}
BENCHMARK(BM_ViewerTurnPage);

void BM_ViewerSearchNotFound(benchmark::State& state) {
  platform::HeadlessDevice& device = viewerOnBigFile();
  help::viewer.findText = "not in any page";
  const platform::Key esc{27, 1};
  for (auto _ : state) {
    device.addKeys({{0, 62}, esc, esc});  // F4, Esc after " Not found. <ESC>", Esc to leave
    help::showHelp(1);
  }
}
BENCHMARK(BM_ViewerSearchNotFound)->Unit(benchmark::kMillisecond);

}  // namespace
