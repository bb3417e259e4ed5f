// Fuzz target: any bytes as a captured printer stream for the decoder behind prn2png.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/printer_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vexa::plot::PrinterDescription description;
  const auto pages = vexa::tools::decodePrinterStream(
      std::string_view(reinterpret_cast<const char*>(data), size), description, 36);
  for (const auto& page : pages)
    if (page.ink.size() !=
        static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height))
      __builtin_trap();
  return 0;
}
