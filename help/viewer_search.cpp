// Searching the help file for the find text, page by page after the one shown.
#include <string>

#include "help/viewer.h"
#include "help/viewer_session.h"
#include "platform/keys.h"
#include "screen/console.h"
#include "screen/popups.h"

namespace vexa::help {

bool searchNext(ViewSession& s) {
  if (viewer.findText.empty()) return false;
  ui::textAttr = viewer.look.selectedAttr;
  ui::gotoXY(2, 1);
  ui::writeText(" Searching: " + viewer.findText);
  // Bodies are compared byte for byte, control bytes included, so a match may run across
  // line ends and colour changes; titles are not searched.
  const std::string wanted = platform::upperStr(viewer.findText);
  Page page;
  for (int k = s.page + 1; k <= viewer.file.pageCount; ++k) {
    if (!readPage(viewer.file, k, page)) {
      readFailed(s);
      return true;
    }
    if (platform::upperStr(page.body).find(wanted) == std::string::npos) continue;
    pushHistory(s);
    viewer.currentCategory = categoryOfPage(viewer.file, k);
    s.page = k;
    return true;
  }
  ui::gotoXY(1, 1);
  ui::writeText(" Not found. <ESC>");
  ui::clearToEol();
  ui::waitForEsc();
  viewer.keepBackground = true;
  return true;
}

}  // namespace vexa::help
