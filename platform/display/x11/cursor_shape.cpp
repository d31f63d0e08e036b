#include "display/x11/cursor_shape.h"

#include <algorithm>

namespace tw::display::x11 {

namespace {

void setBit(std::vector<uint8_t>& v, int stride, int x, int y, bool on) {
  uint8_t& b = v[static_cast<size_t>(y) * stride + x / 8];
  const uint8_t m = static_cast<uint8_t>(1u << (x % 8));
  b = on ? (b | m) : (b & ~m);
}

bool isLight(uint32_t rgb) {
  const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return r * 299 + g * 587 + b * 114 >= 128 * 1000;
}

}  // namespace

CursorBitmaps cursorBitmaps(const IconImage& image) {
  CursorBitmaps s;
  s.width = std::max(image.width, 1);
  s.height = std::max(image.height, 1);
  s.hotspot = {std::clamp(image.hotspot.x, 0, s.width - 1), std::clamp(image.hotspot.y, 0, s.height - 1)};
  const int stride = s.stride();
  s.source.assign(static_cast<size_t>(stride) * s.height, 0);
  s.mask.assign(static_cast<size_t>(stride) * s.height, 0);
  const size_t count = static_cast<size_t>(image.width) * std::max(image.height, 0);
  if (image.width <= 0 || image.height <= 0 || image.andMask.size() < count || image.xorColor.size() < count)
    return s;

  Rect inverting;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const size_t i = static_cast<size_t>(y) * image.width + x;
      const uint32_t colour = image.xorColor[i] & 0xFFFFFF;
      if (image.andMask[i] == 0) {
        setBit(s.mask, stride, x, y, true);
        setBit(s.source, stride, x, y, isLight(colour));
      } else if (colour != 0) {
        inverting = inverting.unite(Rect::fromSize(x, y, 1, 1));
      }
    }
  }
  if (inverting.empty()) return s;

  // The two frames, drawn over whatever opaque pixels lie there.
  for (int y = inverting.top; y < inverting.bottom; ++y) {
    for (int x = inverting.left; x < inverting.right; ++x) {
      const int ring = std::min({x - inverting.left, inverting.right - 1 - x, y - inverting.top,
                                 inverting.bottom - 1 - y});
      if (ring > 1) continue;
      setBit(s.mask, stride, x, y, true);
      setBit(s.source, stride, x, y, ring == 1);
    }
  }
  return s;
}

}  // namespace tw::display::x11
