// The kitty graphics protocol encoder: the picture as deflated RGB, base64 in chunks.
#include "platform/graphics_encoders.h"

#ifdef VEXA_HAVE_ZLIB
#include <zlib.h>

#include "platform/shared_library.h"
#endif

namespace vexa::platform {

namespace {

// Packs three bytes into 24 bits and emits four 6-bit digits. The casts to unsigned char keep
// bytes of 0x80 and above from sign-extending into their neighbours. One or two bytes left over
// are padded with '=': "Ma" becomes "TWE=".
std::string base64(const std::string& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (unsigned(static_cast<unsigned char>(bytes[i])) << 16) |
                       (unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8) |
                       unsigned(static_cast<unsigned char>(bytes[i + 2]));
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  if (i < bytes.size()) {
    unsigned v = unsigned(static_cast<unsigned char>(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// The picture as rows of 8-bit RGB triples.
std::string rgbBytes(const Framebuffer& picture) {
  std::string rgb;
  rgb.reserve(picture.pixels.size() * 3);
  for (const std::uint8_t index : picture.pixels) {
    // The mask keeps any pixel value within the 16 palette entries.
    const Rgb& c = picture.palette[index & 15];
    rgb += static_cast<char>(c.r);
    rgb += static_cast<char>(c.g);
    rgb += static_cast<char>(c.b);
  }
  return rgb;
}

#ifdef VEXA_HAVE_ZLIB
// zlib's two functions the encoder calls, opened with the first picture; null without zlib.
struct Zlib {
  decltype(&compressBound) bound = nullptr;
  decltype(&compress2) compress = nullptr;
  bool loaded = false;
};

const Zlib& zlib() {
  // Runs once, so a failed load is remembered too and not tried again for later pictures.
  static const Zlib functions = [] {
    Zlib z;
    void* lib = openSharedLibrary(VEXA_ZLIB_SONAME);
    // The && stops at the first missing symbol, so one pointer may be set while the other is null:
    // test loaded, not the pointers.
    z.loaded =
        bindSymbol(lib, z.bound, "compressBound") && bindSymbol(lib, z.compress, "compress2");
    return z;
  }();
  return functions;
}
#endif

// Deflates data (zlib format); false when zlib is not there (in the build or on the machine) or
// fails.
bool deflateBytes(const std::string& data, std::string& out) {
#ifdef VEXA_HAVE_ZLIB
  const Zlib& z = zlib();
  if (!z.loaded) return false;
  // size goes in as the room available, zlib's worst case, and comes back as the length really
  // written, to which out is then cut.
  uLongf size = z.bound(static_cast<uLong>(data.size()));
  out.resize(size);
  if (z.compress(reinterpret_cast<Bytef*>(out.data()), &size,
                 reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                 6) != Z_OK)
    return false;
  out.resize(size);
  return true;
#else
  (void)data;
  (void)out;
  return false;
#endif
}

// A multiple of 4, so that only the last chunk can hold padding or an incomplete run of digits.
constexpr std::size_t kKittyChunk = 4096;  // base64 bytes per escape sequence at most

}  // namespace

std::string kittyDelete(unsigned imageId) {
  return "\x1b_Ga=d,d=I,i=" + std::to_string(imageId) + ",q=2\x1b\\";
}

std::string encodeKitty(const Framebuffer& picture, const CellArea& area, unsigned imageId) {
  if (!hasPixels(picture)) return {};
  const CellArea fit = fitPicture(picture, area);
  const std::string rgb = rgbBytes(picture);
  std::string packed;
  const bool deflated = deflateBytes(rgb, packed);
  const std::string payload = base64(deflated ? packed : rgb);

  // The picture appears at the cursor, so the move comes first; the delete clears an earlier
  // picture with the same id.
  std::string out = moveCursorTo(fit.column, fit.row) + kittyDelete(imageId);
  // This escape sequence stays open: the loop adds the m key, the data and the terminator. C=1
  // leaves the cursor where it is.
  out += "\x1b_Ga=T,f=24,s=" + std::to_string(picture.width) +
         ",v=" + std::to_string(picture.height) + ",c=" + std::to_string(fit.columns) +
         ",r=" + std::to_string(fit.rows) + ",i=" + std::to_string(imageId) + ",q=2,C=1" +
         (deflated ? ",o=z" : "");
  // A payload of 10000 goes out as 4096, 4096 and 1808 bytes with m=1, m=1 and m=0; one of exactly
  // 4096 is a single chunk with m=0.
  for (std::size_t pos = 0; pos < payload.size(); pos += kKittyChunk) {
    const bool last = pos + kKittyChunk >= payload.size();
    if (pos > 0) out += "\x1b_G";
    out += last ? (pos > 0 ? "m=0;" : ",m=0;") : (pos > 0 ? "m=1;" : ",m=1;");
    out.append(payload, pos, kKittyChunk);
    out += "\x1b\\";
  }
  return out;
}

}  // namespace vexa::platform
