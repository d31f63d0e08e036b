// A surface: a block of pixels, 32 bits each, 0x00RRGGBB in a uint32_t (blue
// in the low byte), rows top-down. This is the order of X11's 24-bit
// TrueColor images and of 32-bit DIBs, so capture and presentation copy rows
// without conversion. COLORREF (0x00BBGGRR) is converted at the API boundary.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/geometry.h"

namespace tw {

// The largest surface the layer makes, for a bitmap or a window: past it a
// creation fails as out of memory instead of allocating what no screen
// shows.
constexpr int kMaxSurfaceSide = 16384;
constexpr long long kMaxSurfacePixels = 1LL << 26;
inline bool surfaceFits(int w, int h) {
  return w <= kMaxSurfaceSide && h <= kMaxSurfaceSide && static_cast<long long>(w) * h <= kMaxSurfacePixels;
}

class Surface {
 public:
  Surface() = default;
  Surface(int width, int height, uint32_t fill = 0) { resize(width, height, fill); }

  int width() const { return width_; }
  int height() const { return height_; }
  Rect bounds() const { return {0, 0, width_, height_}; }

  uint32_t* row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const uint32_t* row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
  uint32_t* data() { return pixels_.data(); }
  const uint32_t* data() const { return pixels_.data(); }

  uint32_t pixel(int x, int y) const { return row(y)[x]; }
  void setPixel(int x, int y, uint32_t p) { row(y)[x] = p; }

  // Resizing keeps nothing of the old contents.
  // Throws std::bad_alloc with the surface unchanged.
  void resize(int width, int height, uint32_t fill = 0) {
    const int w = width > 0 ? width : 0, h = height > 0 ? height : 0;
    const size_t n = static_cast<size_t>(w) * h;
    if (n <= pixels_.capacity()) {
      pixels_.assign(n, fill);  // no allocation
    } else {
      std::vector<uint32_t> pixels(n, fill);
      pixels_.swap(pixels);
    }
    width_ = w;
    height_ = h;
  }
  void fill(const Rect& r, uint32_t p) {
    Rect c = r.intersect(bounds());
    for (int y = c.top; y < c.bottom; ++y)
      for (int x = c.left; x < c.right; ++x) row(y)[x] = p;
  }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;
};

// 0x00BBGGRR <-> 0x00RRGGBB
inline uint32_t pixelFromColorref(uint32_t c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline uint32_t colorrefFromPixel(uint32_t p) {
  return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

}  // namespace tw
