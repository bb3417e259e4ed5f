// SVG and PDF files of a graph: the lines of the framebuffer's page (vector_page.h) written
// through cairo as strokes on a page of the graph's own size, what `vexa --graph OUT.svg` and
// VEXA_GRAPHICS=svg:PATH write. cairo is optional: without it nothing here writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/framebuffer.h"

namespace vexa::platform {

enum class VectorFormat : std::uint8_t { Svg, Pdf };

// The colours of the page. Paper: a white page, on which a colour lighter than middle grey is
// drawn with its lightness mirrored (white becomes black, light cyan cyan, yellow a dark
// yellow) so that every line shows; Screen: the screen's own colours, its background too.
enum class PageColours : std::uint8_t { Paper, Screen };

// True when this run can write vector files: cairo is in the build and on the machine.
bool canWriteVector();
// Why it cannot, for a message; empty when it can.
std::string vectorWriterMissing();

// The format a file name's extension asks for (".svg" or ".pdf", in any case); none for any
// other name.
std::optional<VectorFormat> vectorFormatOf(std::string_view path);

// The colour a palette colour takes on the paper's white page.
Rgb paperColour(Rgb colour);

// The file of picture's page: the page in its colours, then its lines in the order drawn, each
// a stroke of its pen with round ends. Empty when the picture has no page or cairo failed.
std::string encodeVector(const Framebuffer& picture, VectorFormat format, PageColours colours);

// encodeVector written with writeOutputFile (host_files.h), replacing a file only when the new
// one is complete. False with errno set when it could not be written (EINVAL: no page; ENOSYS:
// no cairo).
bool writeVector(const Framebuffer& picture, VectorFormat format, PageColours colours,
                 const std::string& path);

}  // namespace vexa::platform
