// The main screen's redraw as the work screens call it.
#include "work/main_screen_redraw.h"

namespace vexa::work {

namespace {

void (*g_redraw)() = nullptr;

}  // namespace

void setMainScreenRedraw(void (*redraw)()) { g_redraw = redraw; }

void redrawMainScreen() {
  if (g_redraw != nullptr) g_redraw();
}

}  // namespace vexa::work
