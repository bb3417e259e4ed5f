// Messages and outputs of a run without the screen.
#include "batch/batch_messages.h"

#include <cerrno>
#include <cstring>

#include "core/text.h"
#include "platform/host_files.h"
#include "platform/keys.h"

namespace vexa::batch {

void complain(const BatchStreams& streams, std::string_view subject, std::string_view problem) {
  std::string line = "vexa: ";
  line += subject;
  line += ": ";
  line += problem;
  line += '\n';
  streams.err(line);
  if (streams.lastComplaint != nullptr)
    *streams.lastComplaint = {std::string(subject), std::string(problem)};
}

std::string errorText() {
  const int number = errno;
  if (number == 0) return "input/output error";
  char buffer[256];
  // The GNU strerror_r, safe on the threads of a run of many problems.
  std::string text = strerror_r(number, buffer, sizeof buffer);
  // strerror's texts start with a capital; in the middle of a message they read better without.
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && (text.size() < 2 || text[1] > 'Z'))
    text[0] = core::lowerCase(text[0]);
  return text;
}

void complainNotWritten(const BatchStreams& streams, const std::string& path, bool inPlace) {
  const int error = errno;
  const bool written = inPlace && platform::fileKind(path) == platform::FileKind::Stream;
  const std::string refusal = written ? std::string() : platform::replaceRefusal(path);
  if (!refusal.empty()) {
    complain(streams, path, "not replaced: it " + refusal);
    return;
  }
  errno = error;
  if (errno == ECANCELED)
    complain(streams, path,
             "cannot be written: it took no bytes for " +
                 std::to_string((streams.outputWaitMs + 999) / 1000) + " s; gave up");
  else
    complain(streams, path, "cannot be written: " + errorText());
}

bool writeOutput(const BatchStreams& streams, std::string_view text) {
  errno = 0;
  if (streams.out(text)) return true;
  complain(streams, "standard output", "cannot be written: " + errorText());
  return false;
}

}  // namespace vexa::batch
