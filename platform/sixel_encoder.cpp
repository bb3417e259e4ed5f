// The sixel encoder, through libchafa: the picture scaled to the pixels of its fitted cells.
#include "platform/graphics_encoders.h"

#ifdef VEXA_HAVE_CHAFA
#include <chafa.h>

#include <vector>
#endif

namespace vexa::platform {

#ifdef VEXA_HAVE_CHAFA

std::string encodeSixel(const Framebuffer& picture, const CellArea& area) {
  if (picture.width <= 0 || picture.height <= 0) return {};
  const CellArea fit = fitPicture(picture, area);
  std::vector<std::uint8_t> rgba;
  rgba.reserve(picture.pixels.size() * 4);
  // Expands each palette index to four bytes; the mask keeps the index within 0 to 15, and 0xFF
  // makes every pixel opaque.
  for (const std::uint8_t index : picture.pixels) {
    const Rgb& c = picture.palette[index & 15];
    rgba.insert(rgba.end(), {c.r, c.g, c.b, 0xFF});
  }

  ChafaCanvasConfig* config = chafa_canvas_config_new();
  // The cell counts and the pixels per cell together set the image size: 40 columns of 8 pixels
  // make it 320 pixels wide.
  chafa_canvas_config_set_geometry(config, fit.columns, fit.rows);
  chafa_canvas_config_set_cell_geometry(config, fit.cellWidth, fit.cellHeight);
  chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SIXELS);
  chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  // Rows are packed without padding, so the stride is width * 4, and pixels must hold width *
  // height entries.
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), picture.width,
                               picture.height, picture.width * 4);
  // The sequences of a terminal known for sixel; only the sixel ones are used.
  const gchar* environment[] = {"TERM=mlterm", nullptr};
  ChafaTermInfo* info =
      chafa_term_db_detect(chafa_term_db_get_default(), const_cast<gchar**>(environment));
  GString* text = chafa_canvas_print(canvas, info);

  // Terminal positions count from 1: row 0, column 5 becomes "\x1b[1;6H".
  std::string out =
      "\x1b[" + std::to_string(fit.row + 1) + ";" + std::to_string(fit.column + 1) + "H";
  out.append(text->str, text->len);
  // TRUE frees the characters along with the GString, so they have to be copied into out first.
  g_string_free(text, TRUE);
  chafa_term_info_unref(info);
  chafa_canvas_unref(canvas);
  chafa_canvas_config_unref(config);
  return out;
}

#else

// Built without the library, every picture gives the empty string that an empty picture gives
// otherwise.
std::string encodeSixel(const Framebuffer&, const CellArea&) { return {}; }

#endif

}  // namespace vexa::platform
