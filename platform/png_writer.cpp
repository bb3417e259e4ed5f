// The PNG writer (libpng): an indexed-colour image with the framebuffer's palette.
#include "platform/png_writer.h"

#ifdef VEXA_HAVE_PNG
#include <png.h>

#include <string>
#include <vector>

#include "platform/host_files.h"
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

// libpng's output: the bytes gather in memory.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}
void flushNothing(png_structp) {}

// libpng reports errors by longjmp; everything that needs freeing is freed after the jump.
bool encodeRows(std::string& file, const Framebuffer& picture) {
  std::vector<png_byte> row(static_cast<std::size_t>(picture.width));  // outlives the longjmp
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &file, appendBytes, flushNothing);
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
  std::string file;
  if (!encodeRows(file, picture)) return false;
  // Encoded whole first, then written as every saved file is: a failure leaves no damaged file.
  return writeOutputFile(path, file);
}

#else

bool writePng(const Framebuffer&, const std::string&) { return false; }

#endif

}  // namespace vexa::platform
