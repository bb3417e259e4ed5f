// Fitting a picture into a cell area, and the kitty graphics protocol encoder.
#include "platform/graphics_encoders.h"

#include <algorithm>
#include <cmath>

#ifdef VEXA_HAVE_ZLIB
#include <zlib.h>
#endif

namespace vexa::platform {

bool canEncode(GraphicsForm form) {
#ifdef VEXA_HAVE_CHAFA
  (void)form;
  return true;
#else
  return form != GraphicsForm::Sixel;
#endif
}

bool canWritePng() {
#ifdef VEXA_HAVE_PNG
  return true;
#else
  return false;
#endif
}

CellArea fitPicture(const Framebuffer& picture, const CellArea& area) {
  CellArea fit = area;
  const int cw = std::max(area.cellWidth, 1), ch = std::max(area.cellHeight, 1);
  fit.cellWidth = cw;
  fit.cellHeight = ch;
  const double pictureW = double(std::max(picture.width, 1)) * std::max(picture.xAspect, 1);
  const double pictureH = double(std::max(picture.height, 1)) * std::max(picture.yAspect, 1);
  const double areaW = double(std::max(area.columns, 1)) * cw;
  const double areaH = double(std::max(area.rows, 1)) * ch;
  const double scale = std::min(areaW / pictureW, areaH / pictureH);
  fit.columns =
      std::clamp(static_cast<int>(pictureW * scale / cw + 1e-9), 1, std::max(area.columns, 1));
  fit.rows = std::clamp(static_cast<int>(pictureH * scale / ch + 1e-9), 1, std::max(area.rows, 1));
  fit.column = area.column + (std::max(area.columns, 1) - fit.columns) / 2;
  fit.row = area.row + (std::max(area.rows, 1) - fit.rows) / 2;
  return fit;
}

namespace {

std::string cursorTo(int column, int row) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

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
    const Rgb& c = picture.palette[index & 15];
    rgb += static_cast<char>(c.r);
    rgb += static_cast<char>(c.g);
    rgb += static_cast<char>(c.b);
  }
  return rgb;
}

// Deflates data (zlib format); false when zlib is not built in or fails.
bool deflateBytes(const std::string& data, std::string& out) {
#ifdef VEXA_HAVE_ZLIB
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  out.resize(size);
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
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

constexpr std::size_t kKittyChunk = 4096;  // base64 bytes per escape sequence at most

}  // namespace

std::string kittyDelete(unsigned imageId) {
  return "\x1b_Ga=d,d=I,i=" + std::to_string(imageId) + ",q=2\x1b\\";
}

std::string encodeKitty(const Framebuffer& picture, const CellArea& area, unsigned imageId) {
  if (picture.width <= 0 || picture.height <= 0) return {};
  const CellArea fit = fitPicture(picture, area);
  const std::string rgb = rgbBytes(picture);
  std::string packed;
  const bool deflated = deflateBytes(rgb, packed);
  const std::string payload = base64(deflated ? packed : rgb);

  std::string out = cursorTo(fit.column, fit.row) + kittyDelete(imageId);
  out += "\x1b_Ga=T,f=24,s=" + std::to_string(picture.width) +
         ",v=" + std::to_string(picture.height) + ",c=" + std::to_string(fit.columns) +
         ",r=" + std::to_string(fit.rows) + ",i=" + std::to_string(imageId) + ",q=2,C=1" +
         (deflated ? ",o=z" : "");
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
