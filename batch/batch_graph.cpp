// --graph: the picture and the printer stream of the graph.
#include "batch/batch_graph.h"

#include <cerrno>
#include <optional>
#include <string>

#include "batch/batch_messages.h"
#include "fit/compiler.h"
#include "fit/problem.h"
#include "platform/display_drivers.h"
#include "platform/graphics.h"
#include "platform/host_files.h"
#include "platform/png_writer.h"
#include "platform/vector_writer.h"
#include "plot/graph_drawing.h"
#include "plot/graph_settings.h"

namespace vexa::batch {

namespace {

// The display of a run; the choice goes back to VEXA_DISPLAY afterwards.
struct DisplayChoice {
  // The choice is program-wide and holds until the destructor runs, so the object must outlive
  // each drawing step that depends on it. Copying is deleted because a copy's end would take the
  // choice back early.
  explicit DisplayChoice(const std::string& name) { platform::graphics::chooseDisplay(name); }
  ~DisplayChoice() { platform::graphics::chooseDisplay({}); }
  DisplayChoice(const DisplayChoice&) = delete;
  DisplayChoice& operator=(const DisplayChoice&) = delete;
};

int cannotDraw(const BatchOptions& options, const BatchStreams& streams, const std::string& why) {
  complain(streams, options.file, "the graph cannot be drawn: " + why);
  return exit_code::kGraphFailed;
}

int writePicture(const BatchOptions& options, const BatchStreams& streams,
                 const fit::Program& program) {
  platform::Framebuffer picture;
  std::string error;
  if (!plot::drawGraphPicture(program, picture, error))
    return cannotDraw(options, streams, error.empty() ? "drawing stopped" : error);
  // Cleared so that a write that fails without setting errno is reported as "input/output error",
  // not with a stale error left by the drawing.
  errno = 0;
  // An extension that names no vector format gives an empty optional, and the picture is written
  // as a PNG. pictureUnavailable decides by the same call, so the check and the write agree.
  const std::optional<platform::VectorFormat> vector =
      platform::vectorFormatOf(options.picturePath);
  // Reaches the vector writer only; the PNG is the framebuffer as drawn.
  const platform::PageColours colours =
      options.screenBackground ? platform::PageColours::Screen : platform::PageColours::Paper;
  const bool written = vector
                           ? platform::writeVector(picture, *vector, colours, options.picturePath)
                           : platform::writePng(picture, options.picturePath);
  if (!written) {
    // Reads errno, so no call that could change it may come between the failed write and this one.
    complainNotWritten(streams, options.picturePath, true);
    return exit_code::kOutputFailed;
  }
  return exit_code::kOk;
}

int writePrinterStream(const BatchOptions& options, const BatchStreams& streams,
                       const fit::Program& program) {
  std::string bytes, error;
  if (!plot::drawGraphPrint(program, bytes, error))
    return cannotDraw(options, streams, error.empty() ? "printing stopped" : error);
  errno = 0;
  if (!platform::writeOutputFile(options.printPath, bytes)) {
    complainNotWritten(streams, options.printPath, true);
    return exit_code::kOutputFailed;
  }
  return exit_code::kOk;
}

}  // namespace

std::string pictureUnavailable(const std::string& path) {
  if (const std::optional<platform::VectorFormat> vector = platform::vectorFormatOf(path)) {
    if (platform::canWriteVector()) return {};
    return std::string(*vector == platform::VectorFormat::Svg ? "SVG" : "PDF") +
           " files cannot be written: " + platform::vectorWriterMissing();
  }
  return platform::canWritePng()
             ? std::string()
             : "PNG files are not in this build of vexa, or libpng is not installed (try --print)";
}

int drawProblemGraph(const BatchOptions& options, const BatchStreams& streams,
                     const fit::Program& program) {
  std::string failure;
  if (!platform::graphics::registerLinkedDrivers(failure)) {
    complain(streams, "graphics", failure);
    return exit_code::kGraphFailed;
  }
  // A named object, so that the display stays chosen through both the picture and the printer
  // stream.
  const DisplayChoice display(options.display);
  // Works on the globals plot::graphSettings and fit::problem, as no Records are passed in: the
  // problem to draw must be the one they hold.
  plot::prepareGraph(plot::graphSettings, fit::problem);
  if (!options.picturePath.empty()) {
    // A picture that fails ends the run here, before the printer stream is begun.
    if (const int code = writePicture(options, streams, program)) return code;
  }
  if (!options.printPath.empty()) return writePrinterStream(options, streams, program);
  return exit_code::kOk;
}

}  // namespace vexa::batch
