// The PNG writer (libpng): an indexed-colour image with the framebuffer's palette.
#include "platform/png_writer.h"

#ifdef VEXA_HAVE_PNG
#include <png.h>

#include <cstdio>
#include <vector>
#endif

namespace vexa::platform {

bool canWritePng() {
#ifdef VEXA_HAVE_PNG
  return true;
#else
  return false;
#endif
}

#ifdef VEXA_HAVE_PNG

namespace {

// libpng reports errors by longjmp; everything that needs freeing is freed after the jump.
bool writeRows(std::FILE* file, const Framebuffer& picture) {
  std::vector<png_byte> row(static_cast<std::size_t>(picture.width));  // outlives the longjmp
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i)
    palette[i] = {picture.palette[static_cast<std::size_t>(i)].r,
                  picture.palette[static_cast<std::size_t>(i)].g,
                  picture.palette[static_cast<std::size_t>(i)].b};
  png_set_PLTE(png, info, palette, 16);
  // Pixels per unit in each direction: a pixel xAspect wide and yAspect high.
  png_set_pHYs(png, info, static_cast<png_uint_32>(picture.yAspect),
               static_cast<png_uint_32>(picture.xAspect), PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x)
      row[static_cast<std::size_t>(x)] = static_cast<png_byte>(picture.at(x, y) & 15);
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writePng(const Framebuffer& picture, const std::string& path) {
  if (picture.width <= 0 || picture.height <= 0 || picture.xAspect <= 0 || picture.yAspect <= 0 ||
      picture.pixels.size() !=
          static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
    return false;
  // Written beside the target and renamed over it, so that a failure leaves no damaged file.
  const std::string temporary = path + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = writeRows(file, picture);
  const bool closed = std::fclose(file) == 0;
  if (written && closed && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  std::remove(temporary.c_str());
  return false;
}

#else

bool writePng(const Framebuffer&, const std::string&) { return false; }

#endif

}  // namespace vexa::platform
