#include "display/screen/wayland/frame_pixels.h"

#include <cstring>

namespace tw::display::screen::wayland {

namespace {
// wl_shm's format codes: ARGB and XRGB are 0 and 1, the rest DRM fourccs.
constexpr uint32_t kArgb8888 = 0;
constexpr uint32_t kXrgb8888 = 1;
constexpr uint32_t kAbgr8888 = 0x34324241;  // "AB24"
constexpr uint32_t kXbgr8888 = 0x34324258;  // "XB24"

bool redInLowByte(uint32_t format) { return format == kAbgr8888 || format == kXbgr8888; }
}  // namespace

bool readableFormat(uint32_t format) {
  return format == kArgb8888 || format == kXrgb8888 || format == kAbgr8888 || format == kXbgr8888;
}

bool acceptableBuffer(int width, int height, int stride) {
  if (width <= 0 || height <= 0 || width > kMaxBufferSide || height > kMaxBufferSide) return false;
  if (stride < width * 4 || stride % 4 != 0) return false;
  return static_cast<long long>(stride) * height <= kMaxBufferBytes;
}

void readFrame(const uint8_t* data, int bufW, int bufH, int stride, uint32_t format, bool yInvert, int w, int h,
               uint32_t* out) {
  const bool swap = redInLowByte(format);
  for (int y = 0; y < h; ++y) {
    int by = static_cast<int>(static_cast<long long>(y) * bufH / h);
    if (yInvert) by = bufH - 1 - by;
    const uint8_t* row = data + static_cast<size_t>(by) * stride;
    uint32_t* dst = out + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      const int bx = static_cast<int>(static_cast<long long>(x) * bufW / w);
      uint32_t p;
      std::memcpy(&p, row + static_cast<size_t>(bx) * 4, 4);
      if (swap) p = ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
      dst[x] = p & 0xFFFFFF;
    }
  }
}

}  // namespace tw::display::screen::wayland
