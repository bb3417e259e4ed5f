// PNG files of graphics pictures: what VEXA_GRAPHICS=png:PATH writes for every graph shown and
// what prn2png writes for printed pages.
#pragma once

#include <string>

#include "platform/framebuffer.h"

namespace vexa::platform {

// True when this run can write PNG files: libpng is in the build and on the machine.
bool canWritePng();

// Writes the picture as an indexed-colour PNG (its pixel shape in the pHYs chunk) with
// writeOutputFile (host_files.h): replacing a file only when the new one is complete, or into
// a FIFO or a device in place. False (errno set) when the file cannot be written or there is no
// libpng (ENOSYS).
bool writePng(const Framebuffer& picture, const std::string& path);

}  // namespace vexa::platform
