#include "display/x11/pixel_format.h"

#include <bit>

namespace tw::display::x11 {

PixelFormat::PixelFormat(uint32_t redMask, uint32_t greenMask, uint32_t blueMask)
    : red_(channel(redMask)), green_(channel(greenMask)), blue_(channel(blueMask)) {}

PixelFormat::Channel PixelFormat::channel(uint32_t mask) {
  Channel c;
  c.mask = mask;
  if (mask == 0) return c;
  c.shift = std::countr_zero(mask);
  c.bits = std::popcount(mask);
  return c;
}

uint32_t PixelFormat::put(const Channel& c, uint32_t value8) {
  if (c.bits == 0) return 0;
  uint32_t v = c.bits >= 8 ? value8 << (c.bits - 8) : value8 >> (8 - c.bits);
  return (v << c.shift) & c.mask;
}

uint32_t PixelFormat::take(const Channel& c, uint32_t pixel) {
  if (c.bits == 0) return 0;
  uint32_t v = (pixel & c.mask) >> c.shift;
  if (c.bits >= 8) return v >> (c.bits - 8);
  // Widen by repeating the channel's bits until 8 are filled.
  uint32_t out = 0;
  for (int filled = 0; filled < 8; filled += c.bits) out = (out << c.bits) | v;
  int total = ((8 + c.bits - 1) / c.bits) * c.bits;
  return (out >> (total - 8)) & 0xFF;
}

uint32_t PixelFormat::encode(uint32_t rgb) const {
  return put(red_, (rgb >> 16) & 0xFF) | put(green_, (rgb >> 8) & 0xFF) | put(blue_, rgb & 0xFF);
}

uint32_t PixelFormat::decode(uint32_t pixel) const {
  return (take(red_, pixel) << 16) | (take(green_, pixel) << 8) | take(blue_, pixel);
}

}  // namespace tw::display::x11
