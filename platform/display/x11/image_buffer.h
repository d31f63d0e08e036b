// A window's picture in the screen's pixel layout. Windows keep one of their
// size to show what they present (and answer Expose from). Where the
// server's pixels have the layout of our surfaces, the image has no pixels
// of its own: it shows the surface last written, which the layer keeps for
// as long as the window, rather than a second copy of it; once it has a
// shared segment (makeStage), it sends it through that. Otherwise it keeps
// the pixels converted to the server's layout.
#pragma once

#include <memory>
#include <vector>

#include "display/x11/connection.h"
#include "display/x11/shm_segment.h"
#include "gdi/geometry.h"
#include "gdi/surface.h"

namespace tw::display::x11 {

class ImageBuffer {
 public:
  // Null where the server has no image format for its own depth.
  static std::unique_ptr<ImageBuffer> create(Connection& c, Size size);
  ImageBuffer(const ImageBuffer&) = delete;
  ImageBuffer& operator=(const ImageBuffer&) = delete;

  // Whether src is not the surface this image shows in place: what it
  // shows of another must go out before src is written.
  bool showsOtherThan(const Surface& src) const { return borrowed_ && source_ && source_ != &src; }

  // Copies the part r (clipped to both) of src, at the same coordinates;
  // an image that shows surfaces in place only takes note of src, which
  // must then outlive it or be replaced by another write.
  void write(const Surface& src, const Rect& r);
  // Shows the part r as last written at the same place in d; returns the
  // sequence number of its first request (0: none went out).
  unsigned put(xcb_drawable_t d, xcb_gcontext_t gc, const Rect& r);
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
  // The put's sequence number when the part c went out through the
  // segment, 0 when it did not.
  unsigned stagedPut(xcb_drawable_t d, xcb_gcontext_t gc, const Rect& c);
  // Puts rows of bytes, each `pitch` apart, that hold the part c in the
  // server's layout, in requests the server takes.
  unsigned putRows(xcb_drawable_t d, xcb_gcontext_t gc, const Rect& c, const uint8_t* first, size_t pitch);

  Connection& conn_;
  Size size_{};
  int bpp_ = 0;          // bits per pixel of the server's layout
  size_t pitch_ = 0;     // bytes per row of pixels_
  // Showing source_ in place: pixels_ stays empty.
  bool borrowed_ = false;
  const Surface* source_ = nullptr;
  std::vector<uint8_t> pixels_;
  std::vector<uint8_t> scratch_;
  // The segment a put goes through, once makeStage made it.
  std::unique_ptr<ShmSegment> stage_;
  bool stageAsked_ = false;
  unsigned stageSequence_ = 0;  // of the last put from the segment, 0: none
};

// One row of 32-bit pixels with the byte above the colour cleared.
void maskRow(const uint32_t* __restrict in, uint32_t* __restrict out, int width);

// The server's pixel of bpp bits at p (in its byte order) and back.
uint32_t loadPixel(const uint8_t* p, int bpp, bool msbFirst);
void storePixel(uint8_t* p, int bpp, bool msbFirst, uint32_t v);

// Decodes rows of a ZPixmap image of the connection's depth: r's pixels
// from rows of `pitch` bytes, into dst (dstStride pixels per row).
void decodeImage(const Connection& c, const uint8_t* data, size_t pitch, const Rect& r, uint32_t* dst,
                 int dstStride);

}  // namespace tw::display::x11
