// Searching the help file for the find text, page by page after the one shown.
#include <string>

#include "core/text.h"
#include "help/viewer.h"
#include "help/viewer_session.h"
#include "platform/keys.h"
#include "screen/console.h"
#include "screen/popups.h"

namespace vexa::help {

bool searchNext(ViewSession& s) {
  if (viewer.findText.empty()) return false;
  screen::textAttr = viewer.look.selectedAttr;
  screen::gotoXY(2, 1);
  screen::writeText(" Searching: " + viewer.findText);
  // Bodies are compared byte for byte, control bytes included, so a match may run across
  // line ends and colour changes; titles are not searched.
  const std::string wanted = core::upperCase(viewer.findText);
  Page page;
  for (int k = s.page + 1; k <= viewer.file.pageCount; ++k) {
    if (!readPage(viewer.file, k, page)) {
      readFailed(s);
      return true;
    }
    if (core::upperCase(page.body).find(wanted) == std::string::npos) continue;
    pushHistory(s);
    viewer.currentCategory = categoryOfPage(viewer.file, k);
    s.page = k;
    return true;
  }
  screen::gotoXY(1, 1);
  screen::writeText(" Not found. <ESC>");
  screen::clearToEol();
  screen::waitForEsc();
  viewer.keepBackground = true;
  return true;
}

}  // namespace vexa::help
