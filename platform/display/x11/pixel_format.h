// How the X server lays out a pixel: the visual's channel masks and the
// image's bits per pixel. Surfaces hold 0x00RRGGBB; a 24- or 32-bit
// TrueColor image in the host's byte order holds the same, so rows are then
// copied as they are.
#pragma once

#include <cstdint>

namespace tw::display::x11 {

class PixelFormat {
 public:
  PixelFormat() = default;
  PixelFormat(uint32_t redMask, uint32_t greenMask, uint32_t blueMask);

  // 0x00RRGGBB to the server's pixel value and back. Channels narrower than
  // 8 bits keep their high bits; widening repeats them, so white stays white.
  uint32_t encode(uint32_t rgb) const;
  uint32_t decode(uint32_t pixel) const;

  // True when the pixel value is 0x00RRGGBB itself.
  bool isRgb() const { return red_.mask == 0xFF0000 && green_.mask == 0xFF00 && blue_.mask == 0xFF; }

 private:
  struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
  };
  static Channel channel(uint32_t mask);
  static uint32_t put(const Channel& c, uint32_t value8);
  static uint32_t take(const Channel& c, uint32_t pixel);

  Channel red_, green_, blue_;
};

}  // namespace tw::display::x11
