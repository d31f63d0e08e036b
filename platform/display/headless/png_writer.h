// Writes a surface as an 8-bit RGB PNG file.
#pragma once

#include <string>

#include "gdi/surface.h"

namespace tw::display::headless {

// False when the file cannot be written.
bool writePng(const std::string& path, const Surface& surface);

}  // namespace tw::display::headless
