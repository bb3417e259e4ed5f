// The sixel encoder, through libchafa: the picture scaled to the pixels of its fitted cells.
// libchafa (and glib under it) is opened the first time a sixel picture is wanted, not when the
// program starts: the runs that draw no sixel (every run without the screen, most terminals)
// do not pay for loading them.
#include "platform/graphics_encoders.h"

#ifdef VEXA_HAVE_CHAFA
#include <chafa.h>

#include <vector>

#include "platform/shared_library.h"
#endif

namespace vexa::platform {

#ifdef VEXA_HAVE_CHAFA

namespace {

// The functions of libchafa the encoder calls, typed by its header; all null when the library
// cannot be opened or lacks one of them.
struct Chafa {
  decltype(&chafa_canvas_config_new) configNew = nullptr;
  decltype(&chafa_canvas_config_set_geometry) setGeometry = nullptr;
  decltype(&chafa_canvas_config_set_cell_geometry) setCellGeometry = nullptr;
  decltype(&chafa_canvas_config_set_pixel_mode) setPixelMode = nullptr;
  decltype(&chafa_canvas_config_set_canvas_mode) setCanvasMode = nullptr;
  decltype(&chafa_canvas_config_set_dither_mode) setDitherMode = nullptr;
  decltype(&chafa_canvas_config_unref) configUnref = nullptr;
  decltype(&chafa_canvas_new) canvasNew = nullptr;
  decltype(&chafa_canvas_draw_all_pixels) drawAllPixels = nullptr;
  decltype(&chafa_canvas_print) print = nullptr;
  decltype(&chafa_canvas_unref) canvasUnref = nullptr;
  decltype(&chafa_term_db_get_default) termDbDefault = nullptr;
  decltype(&chafa_term_db_detect) termDbDetect = nullptr;
  decltype(&chafa_term_info_unref) termInfoUnref = nullptr;
  decltype(&g_string_free) stringFree = nullptr;  // glib's, found through libchafa
  bool loaded = false;
};

Chafa openChafa() {
  Chafa c;
  void* lib = openSharedLibrary(VEXA_CHAFA_SONAME);
  c.loaded = bindSymbol(lib, c.configNew, "chafa_canvas_config_new") &&
             bindSymbol(lib, c.setGeometry, "chafa_canvas_config_set_geometry") &&
             bindSymbol(lib, c.setCellGeometry, "chafa_canvas_config_set_cell_geometry") &&
             bindSymbol(lib, c.setPixelMode, "chafa_canvas_config_set_pixel_mode") &&
             bindSymbol(lib, c.setCanvasMode, "chafa_canvas_config_set_canvas_mode") &&
             bindSymbol(lib, c.setDitherMode, "chafa_canvas_config_set_dither_mode") &&
             bindSymbol(lib, c.configUnref, "chafa_canvas_config_unref") &&
             bindSymbol(lib, c.canvasNew, "chafa_canvas_new") &&
             bindSymbol(lib, c.drawAllPixels, "chafa_canvas_draw_all_pixels") &&
             bindSymbol(lib, c.print, "chafa_canvas_print") &&
             bindSymbol(lib, c.canvasUnref, "chafa_canvas_unref") &&
             bindSymbol(lib, c.termDbDefault, "chafa_term_db_get_default") &&
             bindSymbol(lib, c.termDbDetect, "chafa_term_db_detect") &&
             bindSymbol(lib, c.termInfoUnref, "chafa_term_info_unref") &&
             bindSymbol(lib, c.stringFree, "g_string_free");
  return c;
}

const Chafa& chafa() {
  static const Chafa functions = openChafa();  // once, whichever thread asks first
  return functions;
}

}  // namespace

bool canEncodeSixel() { return chafa().loaded; }

std::string encodeSixel(const Framebuffer& picture, const CellArea& area) {
  const Chafa& c = chafa();
  if (!c.loaded || !hasPixels(picture)) return {};
  const CellArea fit = fitPicture(picture, area);
  std::vector<std::uint8_t> rgba;
  rgba.reserve(picture.pixels.size() * 4);
  for (const std::uint8_t index : picture.pixels) {
    const Rgb& colour = picture.palette[index & 15];
    rgba.insert(rgba.end(), {colour.r, colour.g, colour.b, 0xFF});
  }

  ChafaCanvasConfig* config = c.configNew();
  c.setGeometry(config, fit.columns, fit.rows);
  c.setCellGeometry(config, fit.cellWidth, fit.cellHeight);
  c.setPixelMode(config, CHAFA_PIXEL_MODE_SIXELS);
  c.setCanvasMode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
  c.setDitherMode(config, CHAFA_DITHER_MODE_NONE);
  ChafaCanvas* canvas = c.canvasNew(config);
  c.drawAllPixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), picture.width,
                  picture.height, picture.width * 4);
  // The sequences of a terminal known for sixel; only the sixel ones are used.
  const gchar* environment[] = {"TERM=mlterm", nullptr};
  ChafaTermInfo* info = c.termDbDetect(c.termDbDefault(), const_cast<gchar**>(environment));
  GString* text = c.print(canvas, info);

  std::string out = moveCursorTo(fit.column, fit.row);
  out.append(text->str, text->len);
  c.stringFree(text, TRUE);
  c.termInfoUnref(info);
  c.canvasUnref(canvas);
  c.configUnref(config);
  return out;
}

#else

bool canEncodeSixel() { return false; }

// Built without the library, every picture gives the empty string that an empty picture gives
// otherwise.
std::string encodeSixel(const Framebuffer&, const CellArea&) { return {}; }

#endif

}  // namespace vexa::platform
