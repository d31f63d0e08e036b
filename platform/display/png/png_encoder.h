// PNG files of surfaces, for the clipboard's image/png and the headless
// screen's screenshots, and PNG files read (the desktop portal's screenshots).
// libpng is loaded the first time a PNG is made or read: most runs never
// touch one, and a start that maps no libpng (nor the zlib and libm it
// brings) is a lighter start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gdi/surface.h"

namespace tw::png {

// The surface as an 8-bit RGB PNG file; empty when the surface is empty,
// libpng cannot be loaded or encoding fails.
std::vector<uint8_t> encode(const Surface& image);

// What a PNG from another program may ask of us. Its header is checked
// against them before any pixel memory is taken.
struct DecodeLimits {
  uint32_t maxSide;      // pixels, either way
  size_t maxPixels;      // width x height
  size_t maxChunkBytes;  // any ancillary chunk libpng would keep in memory
};

// Decodes a PNG of any colour type and depth into width x height pixels
// 0x00RRGGBB, rows top-down (alpha dropped). False, with the outputs
// emptied and *why saying what was wrong, for anything that is not a whole
// PNG within limits, or when libpng cannot be loaded.
bool decode(const uint8_t* data, size_t size, const DecodeLimits& limits, int& width, int& height,
            std::vector<uint32_t>& pixels, std::string& why);

// Whether libpng can be loaded here (loads it).
bool available();

}  // namespace tw::png
