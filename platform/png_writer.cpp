// The PNG writer (libpng): an indexed-colour image with the framebuffer's palette. libpng is
// opened with the first PNG file, so that a run that writes none does not load it.
#include "platform/png_writer.h"

#include <cerrno>

#ifdef VEXA_HAVE_PNG
#include <png.h>

#include <csetjmp>
#include <string>
#include <vector>

#include "platform/host_files.h"
#include "platform/shared_library.h"
#endif

namespace vexa::platform {

#ifdef VEXA_HAVE_PNG

namespace {

// The functions of libpng the writer calls; all null when the library cannot be opened.
struct Png {
  decltype(&png_create_write_struct) createWrite = nullptr;
  decltype(&png_create_info_struct) createInfo = nullptr;
  decltype(&png_destroy_write_struct) destroyWrite = nullptr;
  decltype(&png_set_longjmp_fn) setLongjmp = nullptr;  // behind libpng's png_jmpbuf
  decltype(&png_set_write_fn) setWrite = nullptr;
  decltype(&png_get_io_ptr) ioPointer = nullptr;
  decltype(&png_set_IHDR) setHeader = nullptr;
  decltype(&png_set_PLTE) setPalette = nullptr;
  decltype(&png_set_pHYs) setPixelShape = nullptr;
  decltype(&png_write_info) writeInfo = nullptr;
  decltype(&png_write_row) writeRow = nullptr;
  decltype(&png_write_end) writeEnd = nullptr;
  bool loaded = false;
};

const Png& png() {
  static const Png functions = [] {
    Png p;
    void* lib = openSharedLibrary(VEXA_PNG_SONAME);
    p.loaded = bindSymbol(lib, p.createWrite, "png_create_write_struct") &&
               bindSymbol(lib, p.createInfo, "png_create_info_struct") &&
               bindSymbol(lib, p.destroyWrite, "png_destroy_write_struct") &&
               bindSymbol(lib, p.setLongjmp, "png_set_longjmp_fn") &&
               bindSymbol(lib, p.setWrite, "png_set_write_fn") &&
               bindSymbol(lib, p.ioPointer, "png_get_io_ptr") &&
               bindSymbol(lib, p.setHeader, "png_set_IHDR") &&
               bindSymbol(lib, p.setPalette, "png_set_PLTE") &&
               bindSymbol(lib, p.setPixelShape, "png_set_pHYs") &&
               bindSymbol(lib, p.writeInfo, "png_write_info") &&
               bindSymbol(lib, p.writeRow, "png_write_row") &&
               bindSymbol(lib, p.writeEnd, "png_write_end");
    return p;
  }();
  return functions;
}

// libpng's output: the bytes gather in memory.
void appendBytes(png_structp out, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png().ioPointer(out))
      ->append(reinterpret_cast<const char*>(data), length);
}
void flushNothing(png_structp) {}

// libpng reports errors by longjmp; everything that needs freeing is freed after the jump.
bool encodeRows(std::string& file, const Framebuffer& picture) {
  const Png& p = png();
  std::vector<png_byte> row(static_cast<std::size_t>(picture.width));  // outlives the longjmp
  png_structp out = p.createWrite(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (out == nullptr) return false;
  png_infop info = p.createInfo(out);
  // What png_jmpbuf(out) does, through the library opened here.
  if (info == nullptr || setjmp(*p.setLongjmp(out, std::longjmp, sizeof(std::jmp_buf)))) {
    p.destroyWrite(&out, &info);
    return false;
  }
  p.setWrite(out, &file, appendBytes, flushNothing);
  p.setHeader(out, info, static_cast<png_uint_32>(picture.width),
              static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_PALETTE,
              PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i)
    palette[i] = {picture.palette[static_cast<std::size_t>(i)].r,
                  picture.palette[static_cast<std::size_t>(i)].g,
                  picture.palette[static_cast<std::size_t>(i)].b};
  p.setPalette(out, info, palette, 16);
  // Pixels per unit in each direction: a pixel xAspect wide and yAspect high.
  p.setPixelShape(out, info, static_cast<png_uint_32>(picture.yAspect),
                  static_cast<png_uint_32>(picture.xAspect), PNG_RESOLUTION_UNKNOWN);
  p.writeInfo(out, info);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x)
      row[static_cast<std::size_t>(x)] = static_cast<png_byte>(picture.at(x, y) & 15);
    p.writeRow(out, row.data());
  }
  p.writeEnd(out, info);
  p.destroyWrite(&out, &info);
  return true;
}

}  // namespace

bool canWritePng() { return png().loaded; }

bool writePng(const Framebuffer& picture, const std::string& path) {
  if (!canWritePng()) {
    errno = ENOSYS;
    return false;
  }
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

bool canWritePng() { return false; }

bool writePng(const Framebuffer&, const std::string&) {
  errno = ENOSYS;
  return false;
}

#endif

}  // namespace vexa::platform
