#include "display/screen/portal/screen_frame.h"

#include <algorithm>

namespace tw::display::screen::portal {

bool frameSizeAllowed(long width, long height) {
  return width > 0 && height > 0 && width <= kMaxFrameSide && height <= kMaxFrameSide &&
         static_cast<size_t>(width) * static_cast<size_t>(height) <= kMaxFramePixels;
}

uint64_t FrameStore::publish(ScreenFrame& f) {
  std::lock_guard lock(mutex_);
  f.serial = ++serials_;
  std::swap(frame_, f);
  return frame_.serial;
}

uint64_t FrameStore::serial() const {
  std::lock_guard lock(mutex_);
  return frame_.serial;
}

std::chrono::steady_clock::time_point FrameStore::taken() const {
  std::lock_guard lock(mutex_);
  return frame_.taken;
}

void FrameStore::clear() {
  std::lock_guard lock(mutex_);
  frame_ = ScreenFrame{};
}

bool FrameStore::read(const Rect& r, uint32_t* dst, uint64_t* serial) const {
  std::lock_guard lock(mutex_);
  const ScreenFrame& f = frame_;
  if (f.serial == 0 || f.area.empty() || f.width <= 0 || f.height <= 0) return false;
  if (serial) *serial = f.serial;
  if (r.empty()) return true;
  const int w = r.width();
  const long aw = f.area.width(), ah = f.area.height();
  for (int y = r.top; y < r.bottom; ++y) {
    uint32_t* row = dst + static_cast<size_t>(y - r.top) * w;
    if (y < f.area.top || y >= f.area.bottom) {
      std::fill(row, row + w, 0u);
      continue;
    }
    // The buffer pixel whose centre lies in this logical pixel.
    const long by = ((y - f.area.top) * 2L + 1) * f.height / (ah * 2);
    const uint32_t* src = f.pixels.data() + static_cast<size_t>(by) * f.width;
    for (int x = r.left; x < r.right; ++x) {
      if (x < f.area.left || x >= f.area.right) {
        row[x - r.left] = 0;
        continue;
      }
      const long bx = ((x - f.area.left) * 2L + 1) * f.width / (aw * 2);
      row[x - r.left] = src[bx] & 0xFFFFFFu;
    }
  }
  return true;
}

namespace {

struct LayoutBytes {
  int size, r, g, b;
};

LayoutBytes bytesOf(PixelLayout l) {
  switch (l) {
    case PixelLayout::BGRx: return {4, 2, 1, 0};
    case PixelLayout::RGBx: return {4, 0, 1, 2};
    case PixelLayout::xRGB: return {4, 1, 2, 3};
    case PixelLayout::xBGR: return {4, 3, 2, 1};
    case PixelLayout::RGB: return {3, 0, 1, 2};
    case PixelLayout::BGR: return {3, 2, 1, 0};
  }
  return {4, 2, 1, 0};
}

}  // namespace

bool convertPixels(const uint8_t* src, size_t srcBytes, size_t stride, int width, int height,
                   PixelLayout layout, uint32_t* dst) {
  if (width <= 0 || height <= 0 || !src) return false;
  const LayoutBytes lb = bytesOf(layout);
  const size_t rowBytes = static_cast<size_t>(width) * lb.size;
  if (stride < rowBytes) return false;
  // The last row needs only its own pixels, not a whole stride.
  if (srcBytes < rowBytes || (static_cast<size_t>(height) - 1) > (srcBytes - rowBytes) / stride)
    return false;
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = src + static_cast<size_t>(y) * stride;
    uint32_t* d = dst + static_cast<size_t>(y) * width;
    if (layout == PixelLayout::BGRx) {
      // The common case, and the order of our own pixels in memory.
      for (int x = 0; x < width; ++x, s += 4)
        d[x] = static_cast<uint32_t>(s[0]) | static_cast<uint32_t>(s[1]) << 8 |
               static_cast<uint32_t>(s[2]) << 16;
      continue;
    }
    for (int x = 0; x < width; ++x, s += lb.size)
      d[x] = static_cast<uint32_t>(s[lb.r]) << 16 | static_cast<uint32_t>(s[lb.g]) << 8 | s[lb.b];
  }
  return true;
}

}  // namespace tw::display::screen::portal
