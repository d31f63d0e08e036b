// Reads rectangles of the root window: exactly the part inside the screen,
// whatever lies outside it black; false when the server would not give the
// pixels. Reads go through a shared-memory segment where the server has
// MIT-SHM: a large read makes one as large, small ones use the one the
// owner prepares while nothing waits; core GetImage otherwise.
#pragma once

#include <memory>
#include <vector>

#include "display/x11/connection.h"
#include "display/x11/image_buffer.h"
#include "display/x11/shm_segment.h"

namespace tw::display::x11 {

class ScreenReader {
 public:
  explicit ScreenReader(Connection& c) : conn_(c) {}
  bool read(const Rect& r, uint32_t* dst);
  // Makes the segment for small reads: a round trip, once, so for a moment
  // when nothing waits.
  void prepare();

  // Above this many pixels a read makes a segment of its own size; the one
  // for small reads takes as many.
  static constexpr long kShmThreshold = 128 * 128;

  // The last small read is kept, and the same rectangle read again gives
  // it back without a round trip, until forget(): the owner forgets it
  // whenever the program waits (the screen may change meanwhile) and when
  // a window of ours changes within it. Handling one input is then one
  // instant: a pick reads the square it magnifies once, although the aim
  // and the repaint that follows both ask for it.
  void forget() { recentValid_ = false; }
  void forget(const Rect& screenPart) {
    if (recentValid_ && !screenPart.intersect(recent_).empty()) recentValid_ = false;
  }

 private:
  bool readFresh(const Rect& r, uint32_t* dst, int stride, size_t count);
  bool readInside(const Rect& inside, uint32_t* dst, int dstStride);
  void makeSegment(long pixels);
  // A read of no more than capacity_ pixels.
  bool readShared(const Rect& in, uint32_t* dst, int dstStride);

  Connection& conn_;
  std::unique_ptr<ShmSegment> segment_;
  long capacity_ = 0;  // pixels
  bool segmentAsked_ = false;
  Rect recent_{};
  std::vector<uint32_t> recentPixels_;
  bool recentValid_ = false;
};

}  // namespace tw::display::x11
