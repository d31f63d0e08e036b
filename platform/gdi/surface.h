// A surface: a block of pixels, 32 bits each, 0x00RRGGBB in a uint32_t (blue
// in the low byte), rows top-down. This is the order of X11's 24-bit
// TrueColor images and of 32-bit DIBs, so capture and presentation copy rows
// without conversion. COLORREF (0x00BBGGRR) is converted at the API boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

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

// Sets n pixels to v, four at a time: the compiler's own loop for this is
// a store per pixel at the optimisation the layer is built with.
// The last few pixels are one store overlapping the ones before it. Kept a
// loop for black too: memset's string instruction steps a byte at a time
// through a few kilobytes, the size of a magnifier's read off the screen.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-loop-distribute-patterns")))
#endif
inline void fillPixels(uint32_t* p, size_t n, uint32_t v) {
  if (n < 4) {
    for (size_t i = 0; i < n; ++i) p[i] = v;
    return;
  }
  typedef uint32_t Four __attribute__((vector_size(16)));
  const Four four = {v, v, v, v};
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    std::memcpy(p + i, &four, sizeof four);
    std::memcpy(p + i + 4, &four, sizeof four);
    std::memcpy(p + i + 8, &four, sizeof four);
    std::memcpy(p + i + 12, &four, sizeof four);
  }
  for (; i + 4 <= n; i += 4) std::memcpy(p + i, &four, sizeof four);
  if (i < n) std::memcpy(p + n - 4, &four, sizeof four);
}

class Surface {
 public:
  Surface() = default;
  Surface(int width, int height, uint32_t fill = 0) { resize(width, height, fill); }
  Surface(const Surface& o) : width_(o.width_), height_(o.height_) {
    const size_t n = static_cast<size_t>(width_) * height_;
    if (n) {
      pixels_.reset(new uint32_t[n]);
      std::memcpy(pixels_.get(), o.pixels_.get(), n * sizeof(uint32_t));
    }
    capacity_ = n;
  }
  Surface(Surface&& o) noexcept
      : width_(o.width_), height_(o.height_), capacity_(o.capacity_), pixels_(std::move(o.pixels_)) {
    o.width_ = o.height_ = 0;
    o.capacity_ = 0;
  }
  Surface& operator=(Surface o) noexcept {
    std::swap(width_, o.width_);
    std::swap(height_, o.height_);
    std::swap(capacity_, o.capacity_);
    pixels_.swap(o.pixels_);
    return *this;
  }

  int width() const { return width_; }
  int height() const { return height_; }
  Rect bounds() const { return {0, 0, width_, height_}; }

  uint32_t* row(int y) { return pixels_.get() + static_cast<size_t>(y) * width_; }
  const uint32_t* row(int y) const { return pixels_.get() + static_cast<size_t>(y) * width_; }
  uint32_t* data() { return pixels_.get(); }
  const uint32_t* data() const { return pixels_.get(); }

  uint32_t pixel(int x, int y) const { return row(y)[x]; }
  void setPixel(int x, int y, uint32_t p) { row(y)[x] = p; }

  // Resizing keeps nothing of the old contents.
  // Throws std::bad_alloc with the surface unchanged.
  void resize(int width, int height, uint32_t fill = 0) {
    const int w = width > 0 ? width : 0, h = height > 0 ? height : 0;
    const size_t n = static_cast<size_t>(w) * h;
    if (n > capacity_) {
      // Left uninitialised by new: the fill below is the only pass over it.
      pixels_.reset(new uint32_t[n]);
      capacity_ = n;
    }
    fillPixels(pixels_.get(), n, fill);
    width_ = w;
    height_ = h;
  }
  void fill(const Rect& r, uint32_t p) {
    Rect c = r.intersect(bounds());
    for (int y = c.top; y < c.bottom; ++y) fillPixels(row(y) + c.left, static_cast<size_t>(c.width()), p);
  }

 private:
  int width_ = 0;
  int height_ = 0;
  size_t capacity_ = 0;
  std::unique_ptr<uint32_t[]> pixels_;
};

// 0x00BBGGRR <-> 0x00RRGGBB
inline uint32_t pixelFromColorref(uint32_t c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline uint32_t colorrefFromPixel(uint32_t p) {
  return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

}  // namespace tw
