// The copy of a report as text.
#include "fit/report_sink.h"

namespace vexa::fit {

std::string reportCopy(std::string_view ending, const std::function<void(ReportSink&)>& write,
                       std::size_t expectedSize) {
  TextReport copy;
  copy.out.reserve(expectedSize);
  write(copy);
  copy.out += ending;
  copy.out += kFormFeed;
  return std::move(copy.out);
}

}  // namespace vexa::fit
