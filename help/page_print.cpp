// The printed form of a help page.
#include "help/page_print.h"

#include "help/help_file.h"

namespace vexa::help {

std::vector<std::string> printedPageLines(std::string_view body, std::string_view linkOn,
                                          std::string_view linkOff) {
  std::vector<std::string> lines;
  std::string line;
  BodyWalker walker(body);
  BodyCode c;
  // A show point ends the loop before the switch sees it, so its case below is never reached.
  while (walker.next(c) && c.kind != CodeKind::ShowPoint) {
    switch (c.kind) {
      case CodeKind::Character: line += static_cast<char>(c.ch); break;
      case CodeKind::Repeat:
        line.append(static_cast<std::size_t>(c.count), static_cast<char>(c.ch));
        break;
      case CodeKind::LineEnd:
        lines.push_back(std::move(line));
        // A moved-from string has unspecified contents, so it is emptied before the next line is
        // gathered.
        line.clear();
        break;
      case CodeKind::LinkOpen: line += linkOn; break;
      case CodeKind::LinkClose: line += linkOff; break;
      case CodeKind::Attribute:
      case CodeKind::ShowPoint:
      case CodeKind::Cut: break;
    }
  }
  // A body that ends with a line end leaves nothing here and gains no extra line, while blank
  // lines inside the page were already stored by LineEnd.
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace vexa::help
