// Where one drawing call goes: a DC resolved to its surface, the offset
// from the DC's logical coordinates to surface pixels, the clip in surface
// pixels, and whether the surface is monochrome. Changes are collected and,
// when the canvas goes away, written back to a DIB section's bits and
// reported to the window manager's target.
#pragma once

#include <type_traits>

#include "gdi/draw_target.h"
#include "gdi/objects.h"
#include "gdi/region.h"
#include "gdi/surface.h"

namespace tw::gdi {

class Canvas {
 public:
  Canvas() = default;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  ~Canvas() { flush(); }

  // Null for a DC that accepts drawing and keeps nothing (the screen DC).
  Surface* surface = nullptr;
  Point offset;  // logical + offset = surface pixel
  Region clip;   // surface pixels, inside the surface
  bool mono = false;
  BitmapObject* bitmap = nullptr;
  DrawTarget* target = nullptr;

  // Saturates, so that a rectangle reaching to the ends of int stays whole.
  Rect toSurface(const Rect& logical) const {
    auto move = [](int v, int by) {
      long long r = static_cast<long long>(v) + by;
      return static_cast<int>(r < -kFar ? -kFar : r > kFar ? kFar : r);
    };
    return {move(logical.left, offset.x), move(logical.top, offset.y),
            move(logical.right, offset.x), move(logical.bottom, offset.y)};
  }
  static constexpr long long kFar = 1LL << 30;
  // The pixel a colour becomes on this surface.
  uint32_t pixel(COLORREF c) const;

  // Calls fn for each part of r (surface pixels) that the clip lets through.
  // An fn that returns a Rect says which of the part it really changed
  // (empty: none of it), so pixels drawn again as they were are not
  // presented again.
  template <class Fn>
  void eachClipped(const Rect& r, Fn&& fn) {
    if (!surface || r.empty()) return;
    for (const Rect& c : clip.rects()) {
      Rect part = c.intersect(r);
      if (part.empty()) continue;
      if constexpr (std::is_same_v<decltype(fn(part)), Rect>) {
        const Rect changed = fn(part);
        if (!changed.empty()) touched(changed);
      } else {
        fn(part);
        touched(part);
      }
    }
  }

  // Raster operation `code` (the ternary code, 0..255) of a solid pattern
  // pixel with the destination over r.
  void patternFill(const Rect& r, uint8_t code, uint32_t pattern);
  void fill(const Rect& r, uint32_t p) { patternFill(r, 0xF0, p); }
  // Sets one pixel if the clip lets it through.
  void plot(int x, int y, uint32_t p);

  void flush();

 private:
  // Notes that drawing changed r. For a bitmap a few separate rectangles
  // are kept, so a ring or an edge commits its sides rather than all they
  // enclose; a window's target gets one.
  void touched(const Rect& r);

  static constexpr int kDirtyRects = 4;
  Rect dirty_[kDirtyRects];
  int dirtyCount_ = 0;
};

// Whether the pixel belongs to a monochrome surface's white (set bits).
inline uint32_t monoPixel(uint32_t rgb) {
  unsigned sum = ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF);
  return sum >= 384 ? 0xFFFFFF : 0;
}

}  // namespace tw::gdi
