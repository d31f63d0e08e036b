// A Win32 cursor image as the two bitmaps of a core X cursor. Core cursors
// have a foreground, a background and a mask but no way to invert the
// screen, so pixels that invert are shown as the nearest look of an
// inverting square: a 1-pixel black frame around the inverting pixels'
// bounding box with a 1-pixel white frame inside it, transparent within.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/geometry.h"
#include "gdi/icon_image.h"

namespace tw::display::x11 {

struct CursorBitmaps {
  int width = 0;
  int height = 0;
  Point hotspot;  // always inside the image
  // XBM layout: rows padded to whole bytes, least significant bit first.
  // source 1 = white (foreground), 0 = black; mask 1 = shown.
  std::vector<uint8_t> source;
  std::vector<uint8_t> mask;

  int stride() const { return (width + 7) / 8; }
  bool shown(int x, int y) const { return bit(mask, x, y); }
  bool white(int x, int y) const { return bit(source, x, y); }

 private:
  bool bit(const std::vector<uint8_t>& v, int x, int y) const {
    return (v[static_cast<size_t>(y) * stride() + x / 8] >> (x % 8)) & 1;
  }
};

CursorBitmaps cursorBitmaps(const IconImage& image);

}  // namespace tw::display::x11
