// --graph: the picture and the printer stream of the graph.
#include "app/batch_graph.h"

#include <cerrno>

#include "app/batch_messages.h"
#include "app/startup.h"
#include "fit/compiler.h"
#include "fit/problem.h"
#include "graph/graph_screen.h"
#include "graph/graph_settings.h"
#include "platform/graphics.h"
#include "platform/host_files.h"
#include "platform/png_writer.h"

namespace vexa::app {

namespace {

// The display of a run; the choice goes back to VEXA_DISPLAY afterwards.
struct DisplayChoice {
  // Held for a scope: the constructor sets the named display and the destructor passes an empty
  // name, so early returns restore the choice too.
  explicit DisplayChoice(const std::string& name) { platform::graphics::chooseDisplay(name); }
  ~DisplayChoice() { platform::graphics::chooseDisplay({}); }
  // A copy would run the destructor a second time and drop the choice while the original is still
  // in use.
  DisplayChoice(const DisplayChoice&) = delete;
  DisplayChoice& operator=(const DisplayChoice&) = delete;
};

int cannotDraw(const BatchOptions& options, const BatchStreams& streams, const std::string& why) {
  complain(streams, options.file, "the graph cannot be drawn: " + why);
  return exit_code::kGraphFailed;
}

// The picture is completed in memory before options.pngPath is touched, so a drawing that fails
// leaves an existing file as it was.
int writePicture(const BatchOptions& options, const BatchStreams& streams,
                 const fit::Program& program) {
  platform::Framebuffer picture;
  std::string error;
  if (!graph::drawGraphPicture(program, picture, error))
    return cannotDraw(options, streams, error.empty() ? "drawing stopped" : error);
  // Cleared so that errorText() cannot report an error left by an earlier call.
  errno = 0;
  if (!platform::writePng(picture, options.pngPath)) {
    complain(streams, options.pngPath, "cannot be written: " + errorText());
    return exit_code::kOutputFailed;
  }
  return exit_code::kOk;
}

// Works like writePicture, with the printer bytes gathered in a string and the file replaced only
// after the drawing succeeded.
int writePrinterStream(const BatchOptions& options, const BatchStreams& streams,
                       const fit::Program& program) {
  std::string bytes, error;
  if (!graph::drawGraphPrint(program, bytes, error))
    return cannotDraw(options, streams, error.empty() ? "printing stopped" : error);
  errno = 0;
  if (!platform::replaceFile(options.printPath, bytes)) {
    complain(streams, options.printPath, "cannot be written: " + errorText());
    return exit_code::kOutputFailed;
  }
  return exit_code::kOk;
}

}  // namespace

bool pngAvailable() { return platform::canWritePng(); }

int drawProblemGraph(const BatchOptions& options, const BatchStreams& streams,
                     const fit::Program& program) {
  std::string failure;
  if (!registerLinkedDrivers(failure)) {
    complain(streams, "graphics", failure);
    return exit_code::kGraphFailed;
  }
  // A named object, so the choice lasts until the function returns and covers both outputs.
  const DisplayChoice display(options.display);
  graph::prepareGraph(graph::graphSettings, fit::problem);
  if (!options.pngPath.empty()) {
    // Any code but 0 ends the run here, so a failed picture also means no printer stream. With
    // neither path given, the graph is prepared and nothing is written.
    if (const int code = writePicture(options, streams, program)) return code;
  }
  if (!options.printPath.empty()) return writePrinterStream(options, streams, program);
  return exit_code::kOk;
}

}  // namespace vexa::app
