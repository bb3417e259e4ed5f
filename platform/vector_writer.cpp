// The vector writer: the page's lines through cairo's SVG and PDF surfaces, into memory. cairo
// (and the libraries under it) is opened with the first vector file, so that a run that writes
// none does not load it.
#include "platform/vector_writer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "platform/host_files.h"

#ifdef VEXA_HAVE_CAIRO
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include "platform/shared_library.h"
#endif

namespace vexa::platform {

namespace {

constexpr double kPointsPerInch = 72;

bool endsWith(std::string_view path, std::string_view extension) {
  if (path.size() < extension.size()) return false;
  const std::string_view tail = path.substr(path.size() - extension.size());
  return std::equal(tail.begin(), tail.end(), extension.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

#ifdef VEXA_HAVE_CAIRO

// The functions of cairo the writer calls, typed by its headers; all null when the library
// cannot be opened or lacks one of them.
struct Cairo {
  decltype(&cairo_svg_surface_create_for_stream) svgSurface = nullptr;
  decltype(&cairo_svg_surface_set_document_unit) svgUnit = nullptr;
  decltype(&cairo_pdf_surface_create_for_stream) pdfSurface = nullptr;
  decltype(&cairo_surface_finish) finish = nullptr;
  decltype(&cairo_surface_status) surfaceStatus = nullptr;
  decltype(&cairo_surface_destroy) destroySurface = nullptr;
  decltype(&cairo_create) create = nullptr;
  decltype(&cairo_status) status = nullptr;
  decltype(&cairo_destroy) destroy = nullptr;
  decltype(&cairo_scale) scale = nullptr;
  decltype(&cairo_save) save = nullptr;
  decltype(&cairo_restore) restore = nullptr;
  decltype(&cairo_set_source_rgb) setSource = nullptr;
  decltype(&cairo_paint) paint = nullptr;
  decltype(&cairo_set_line_cap) setCap = nullptr;
  decltype(&cairo_set_line_join) setJoin = nullptr;
  decltype(&cairo_set_line_width) setWidth = nullptr;
  decltype(&cairo_new_path) newPath = nullptr;
  decltype(&cairo_move_to) moveTo = nullptr;
  decltype(&cairo_line_to) lineTo = nullptr;
  decltype(&cairo_stroke) stroke = nullptr;
  bool loaded = false;
};

Cairo openCairo() {
  Cairo c;
  void* lib = openSharedLibrary(VEXA_CAIRO_SONAME);
  c.loaded =
      bindSymbol(lib, c.svgSurface, "cairo_svg_surface_create_for_stream") &&
      bindSymbol(lib, c.svgUnit, "cairo_svg_surface_set_document_unit") &&
      bindSymbol(lib, c.pdfSurface, "cairo_pdf_surface_create_for_stream") &&
      bindSymbol(lib, c.finish, "cairo_surface_finish") &&
      bindSymbol(lib, c.surfaceStatus, "cairo_surface_status") &&
      bindSymbol(lib, c.destroySurface, "cairo_surface_destroy") &&
      bindSymbol(lib, c.create, "cairo_create") && bindSymbol(lib, c.status, "cairo_status") &&
      bindSymbol(lib, c.destroy, "cairo_destroy") && bindSymbol(lib, c.scale, "cairo_scale") &&
      bindSymbol(lib, c.save, "cairo_save") && bindSymbol(lib, c.restore, "cairo_restore") &&
      bindSymbol(lib, c.setSource, "cairo_set_source_rgb") &&
      bindSymbol(lib, c.paint, "cairo_paint") && bindSymbol(lib, c.setCap, "cairo_set_line_cap") &&
      bindSymbol(lib, c.setJoin, "cairo_set_line_join") &&
      bindSymbol(lib, c.setWidth, "cairo_set_line_width") &&
      bindSymbol(lib, c.newPath, "cairo_new_path") && bindSymbol(lib, c.moveTo, "cairo_move_to") &&
      bindSymbol(lib, c.lineTo, "cairo_line_to") && bindSymbol(lib, c.stroke, "cairo_stroke");
  return c;
}

const Cairo& cairo() {
  static const Cairo functions = openCairo();  // once, whichever thread asks first
  return functions;
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void setColour(cairo_t* cr, Rgb colour) {
  cairo().setSource(cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0);
}

// The lines, a path for each run of lines of one colour and pen; a line that starts where the
// one before it ended goes on from there, so that a curve or a letter is one path.
void strokeLines(cairo_t* cr, const Framebuffer& picture, PageColours colours) {
  const Cairo& c = cairo();
  const auto& lines = picture.page.lines;
  const auto samePen = [](const VectorLine& a, const VectorLine& b) {
    return a.colour == b.colour && a.penWidth == b.penWidth && a.penHeight == b.penHeight;
  };
  for (std::size_t i = 0; i < lines.size();) {
    const VectorLine& first = lines[i];
    const Rgb ink = picture.palette[first.colour & 15u];
    setColour(cr, colours == PageColours::Paper ? paperColour(ink) : ink);
    c.newPath(cr);
    const VectorLine* previous = nullptr;
    for (; i < lines.size() && samePen(lines[i], first); ++i) {
      const VectorLine& line = lines[i];
      if (previous == nullptr || previous->x2 != line.x1 || previous->y2 != line.y1)
        c.moveTo(cr, line.x1, line.y1);
      c.lineTo(cr, line.x2, line.y2);
      previous = &line;
    }
    // The path is laid down already; the pen takes the scale in force when it strokes: a unit
    // circle scaled to the pen's ellipse.
    c.save(cr);
    c.scale(cr, first.penWidth, first.penHeight);
    c.setWidth(cr, 1);
    c.stroke(cr);
    c.restore(cr);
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

bool canWriteVector() { return cairo().loaded; }

std::string vectorWriterMissing() {
  return canWriteVector() ? std::string()
                          : std::string("cairo (") + VEXA_CAIRO_SONAME + ") cannot be opened";
}

std::string encodeVector(const Framebuffer& picture, VectorFormat format, PageColours colours) {
  const Cairo& c = cairo();
  const VectorPage& page = picture.page;
  if (!c.loaded || !(page.width > 0) || !(page.height > 0)) return {};
  std::string file;
  const double width = page.width * kPointsPerInch, height = page.height * kPointsPerInch;
  cairo_surface_t* surface = nullptr;
  if (format == VectorFormat::Svg) {
    surface = c.svgSurface(appendBytes, &file, width, height);
    c.svgUnit(surface, CAIRO_SVG_UNIT_PT);
  } else {
    surface = c.pdfSurface(appendBytes, &file, width, height);
  }
  cairo_t* cr = c.create(surface);
  c.scale(cr, kPointsPerInch, kPointsPerInch);  // from here on in inches
  setColour(cr, colours == PageColours::Paper ? Rgb{255, 255, 255} : picture.palette[0]);
  c.paint(cr);
  c.setCap(cr, CAIRO_LINE_CAP_ROUND);
  c.setJoin(cr, CAIRO_LINE_JOIN_ROUND);
  strokeLines(cr, picture, colours);
  const bool drawn = c.status(cr) == CAIRO_STATUS_SUCCESS;
  c.destroy(cr);
  c.finish(surface);
  const bool finished = c.surfaceStatus(surface) == CAIRO_STATUS_SUCCESS;
  c.destroySurface(surface);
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
