// A help file as the compiler builds it: categories and pages with their bytes, and the writer
// that lays them out as the help-file reader expects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "help/help_file.h"

namespace vexa::helpc {

struct BookPage {
  std::string title;  // control character included, at most kMaxTitle bytes, no carriage return
  std::string body;
  help::PageTrailer trailer;
};

struct BookCategory {
  std::string name;  // at most kMaxCategoryName bytes
  int firstPage = 1;
};

struct HelpBook {
  help::PageTrailer header;  // only the window bytes count: the file's default window
  std::vector<BookCategory> categories;
  std::vector<BookPage> pages;
};

// The bytes of the help file: the header, the pages one after the other (a title shorter than
// kMaxTitle ends with a carriage return, one of kMaxTitle runs straight into the body), the
// category index, then the page table.
std::vector<std::uint8_t> writeHelpFile(const HelpBook& book);

}  // namespace vexa::helpc
