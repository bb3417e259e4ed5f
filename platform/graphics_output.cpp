// The encoders of each graphics form. Character art is built in; the pixel forms are not in
// this build yet, so a terminal that has them is shown character art too.
#include "platform/graphics_output.h"

#include "platform/text_art.h"

namespace vexa::platform {

std::string encodeGraphics(GraphicsForm form, const Framebuffer& picture, const CellArea& area,
                           const OutputStyle& text) {
  switch (form) {
    case GraphicsForm::Text: return characterArt(picture, area, text);
    case GraphicsForm::Sixel:
    case GraphicsForm::Kitty: return {};
  }
  return {};
}

std::string clearGraphics(GraphicsForm form) {
  // kitty keeps its images apart from the text: delete every one, freeing its data.
  return form == GraphicsForm::Kitty ? "\x1b_Ga=d,d=A\x1b\\" : "";
}

}  // namespace vexa::platform
