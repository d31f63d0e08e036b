// A client-side XImage of the screen's visual. Windows keep one of their
// size to show what they present (and answer Expose from). Where the
// server's pixels have the layout of our surfaces, the image has no pixels
// of its own: it shows the surface last written, which the layer keeps for
// as long as the window, rather than a second copy of it; once it has a
// shared segment (makeStage), it sends it through that. Otherwise it keeps
// the pixels converted to the server's layout.
#pragma once

#include <memory>

#include "display/x11/connection.h"
#include "display/x11/shm_segment.h"
#include "gdi/geometry.h"
#include "gdi/surface.h"

namespace tw::display::x11 {

class ImageBuffer {
 public:
  // Null only when even ordinary memory is refused.
  static std::unique_ptr<ImageBuffer> create(Connection& c, Size size);
  ~ImageBuffer();
  ImageBuffer(const ImageBuffer&) = delete;
  ImageBuffer& operator=(const ImageBuffer&) = delete;

  // Whether src is not the surface this image shows in place: what it
  // shows of another must go out before src is written.
  bool showsOtherThan(const Surface& src) const { return borrowed_ && source_ && source_ != &src; }

  // Copies the part r (clipped to both) of src, at the same coordinates;
  // an image that shows surfaces in place only takes note of src, which
  // must then outlive it or be replaced by another write.
  void write(const Surface& src, const Rect& r);
  // Shows the part r as last written at the same place in d.
  void put(Drawable d, GC gc, const Rect& r);
  // Gives an image that shows its surface in place a shared segment to
  // put it through, where the server has MIT-SHM and the image is large
  // enough: a put then copies the part into the segment, and the server
  // takes it from there rather than from the request. Asks the server
  // (a round trip), so the owner calls it when nothing waits; once per image.
  void makeStage();

 private:
  // The largest part that goes out in the request while the server may
  // still be reading the segment; a larger one waits for the server.
  static constexpr long kLargestCorePut = 64 * 1024;
  // The smallest image given a segment.
  static constexpr long kSmallestStaged = 16 * 1024;

  ImageBuffer(Connection& c) : conn_(c) {}
  // Points the image at the surface it shows; false when there is none.
  bool aimAtSource();
  // Whether the part c went out through the segment.
  bool stagedPut(Drawable d, GC gc, const Rect& c);

  Connection& conn_;
  XImage* image_ = nullptr;
  Size size_{};
  // Showing source_ in place: image_ has no pixels of its own.
  bool borrowed_ = false;
  const Surface* source_ = nullptr;
  // The segment a put goes through, once makeStage made it.
  std::unique_ptr<ShmSegment> stage_;
  bool stageAsked_ = false;
  unsigned long stageSerial_ = 0;  // of the last put from the segment
};

// One row of 32-bit pixels with the byte above the colour cleared.
void maskRow(const uint32_t* __restrict in, uint32_t* __restrict out, int width);

// Decodes rows of any XImage of the connection's visual.
void decodeImage(const Connection& c, XImage* image, const Rect& r, uint32_t* dst, int dstStride);

}  // namespace tw::display::x11
