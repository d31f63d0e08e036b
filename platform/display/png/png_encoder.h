// PNG files of surfaces, for the clipboard's image/png and the headless
// screen's screenshots. libpng is loaded the first time a PNG is made: most
// runs never make one, and a start that maps no libpng (nor the zlib and
// libm it brings) is a lighter start.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/surface.h"

namespace tw::png {

// The surface as an 8-bit RGB PNG file; empty when the surface is empty,
// libpng cannot be loaded or encoding fails.
std::vector<uint8_t> encode(const Surface& image);

// Whether libpng can be loaded here (loads it).
bool available();

}  // namespace tw::png
