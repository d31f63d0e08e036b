// From a capture buffer as the compositor filled it to the layer's pixels.
#pragma once

#include <cstdint>

namespace tw::display::screen::wayland {

// Whether we can read buffers of this wl_shm format (the 32-bit RGB ones).
bool readableFormat(uint32_t format);

// Limits on what a compositor may announce for a buffer: anything beyond
// them fails the capture instead of being allocated.
constexpr int kMaxBufferSide = 16384;
constexpr long long kMaxBufferBytes = 256ll << 20;
// True when a buffer of these dimensions is one we may allocate and read.
bool acceptableBuffer(int width, int height, int stride);

// Reads a buffer of bufW x bufH pixels (rows `stride` bytes apart, in a
// readable format, bottom row first when yInvert) as a region of w x h
// logical pixels: one buffer pixel per logical pixel, so a buffer of an
// output with scale 2 gives every other pixel of every other row. out
// gets w * h pixels 0x00RRGGBB, rows top-down.
void readFrame(const uint8_t* data, int bufW, int bufH, int stride, uint32_t format, bool yInvert, int w, int h,
               uint32_t* out);

}  // namespace tw::display::screen::wayland
