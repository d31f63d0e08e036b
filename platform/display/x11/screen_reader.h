// Reads rectangles of the root window: exactly the part inside the screen,
// whatever lies outside it black; false when the server would not give the
// pixels. Small reads use core GetImage (they are
// bound by the round trip either way); large ones a shared-memory image.
#pragma once

#include <memory>

#include "display/x11/connection.h"
#include "display/x11/image_buffer.h"

namespace tw::display::x11 {

class ScreenReader {
 public:
  explicit ScreenReader(Connection& c) : conn_(c) {}
  bool read(const Rect& r, uint32_t* dst);

  // Above this many pixels a read goes through shared memory.
  static constexpr long kShmThreshold = 128 * 128;

 private:
  bool readInside(const Rect& inside, uint32_t* dst, int dstStride);

  Connection& conn_;
  std::unique_ptr<ImageBuffer> shm_;
};

}  // namespace tw::display::x11
