// The vector writer: the page's lines through cairo's SVG and PDF surfaces, into memory.
#include "platform/vector_writer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "platform/host_files.h"

#ifdef VEXA_HAVE_CAIRO
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#endif

namespace vexa::platform {

namespace {

constexpr double kPointsPerInch = 72;

bool endsWith(std::string_view path, std::string_view extension) {
  if (path.size() <= extension.size()) return false;
  const std::string_view tail = path.substr(path.size() - extension.size());
  return std::equal(tail.begin(), tail.end(), extension.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

#ifdef VEXA_HAVE_CAIRO

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void setColour(cairo_t* cr, Rgb colour) {
  cairo_set_source_rgb(cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
}

// The lines, a path for each run of lines of one colour and width; a line that starts where
// the one before it ended goes on from there, so that a curve or a letter is one path.
void strokeLines(cairo_t* cr, const Framebuffer& picture, PageColours colours) {
  const auto& lines = picture.page.lines;
  for (std::size_t i = 0; i < lines.size();) {
    const VectorLine& first = lines[i];
    const Rgb ink = picture.palette[first.colour & 15u];
    setColour(cr, colours == PageColours::Paper ? paperColour(ink) : ink);
    cairo_set_line_width(cr, first.width);
    cairo_new_path(cr);
    const VectorLine* previous = nullptr;
    for (; i < lines.size() && lines[i].colour == first.colour && lines[i].width == first.width;
         ++i) {
      const VectorLine& line = lines[i];
      if (previous == nullptr || previous->x2 != line.x1 || previous->y2 != line.y1)
        cairo_move_to(cr, line.x1, line.y1);
      cairo_line_to(cr, line.x2, line.y2);
      previous = &line;
    }
    cairo_stroke(cr);
  }
}

#endif

}  // namespace

std::optional<VectorFormat> vectorFormatOf(std::string_view path) {
  if (endsWith(path, ".svg")) return VectorFormat::Svg;
  if (endsWith(path, ".pdf")) return VectorFormat::Pdf;
  return std::nullopt;
}

Rgb paperColour(Rgb colour) {
  // Mirroring the lightness (max + min) / 2 about the middle keeps hue and saturation: every
  // channel moves by the same amount.
  const int high = std::max({colour.r, colour.g, colour.b});
  const int low = std::min({colour.r, colour.g, colour.b});
  const int excess = high + low - 255;
  if (excess <= 0) return colour;
  const auto down = [excess](std::uint8_t c) { return static_cast<std::uint8_t>(c - excess); };
  return {down(colour.r), down(colour.g), down(colour.b)};
}

#ifdef VEXA_HAVE_CAIRO

bool canWriteVector() { return true; }

std::string vectorWriterMissing() { return {}; }

std::string encodeVector(const Framebuffer& picture, VectorFormat format, PageColours colours) {
  const VectorPage& page = picture.page;
  if (!(page.width > 0) || !(page.height > 0)) return {};
  std::string file;
  const double width = page.width * kPointsPerInch, height = page.height * kPointsPerInch;
  cairo_surface_t* surface = nullptr;
  if (format == VectorFormat::Svg) {
    surface = cairo_svg_surface_create_for_stream(appendBytes, &file, width, height);
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PT);
  } else {
    surface = cairo_pdf_surface_create_for_stream(appendBytes, &file, width, height);
  }
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, kPointsPerInch, kPointsPerInch);  // from here on in inches
  setColour(cr, colours == PageColours::Paper ? Rgb{255, 255, 255} : picture.palette[0]);
  cairo_paint(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  strokeLines(cr, picture, colours);
  const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool finished = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!drawn || !finished) file.clear();
  return file;
}

#else

bool canWriteVector() { return false; }

std::string vectorWriterMissing() { return "this build of vexa has no cairo (libcairo2-dev)"; }

std::string encodeVector(const Framebuffer&, VectorFormat, PageColours) { return {}; }

#endif

bool writeVector(const Framebuffer& picture, VectorFormat format, PageColours colours,
                 const std::string& path) {
  if (!canWriteVector()) {
    errno = ENOSYS;
    return false;
  }
  const std::string file = encodeVector(picture, format, colours);
  if (file.empty()) {
    errno = EINVAL;
    return false;
  }
  return writeOutputFile(path, file);
}

}  // namespace vexa::platform
