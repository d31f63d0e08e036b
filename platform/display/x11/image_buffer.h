// A client-side XImage of the screen's visual: in a shared-memory segment
// where the server has MIT-SHM, in ordinary memory otherwise. Windows keep
// one of their size to show what they present (and answer Expose from).
// An ordinary image for a window, where the server's pixels have the layout
// of our surfaces, has no pixels of its own: it shows the surface last
// written, which the layer keeps for as long as the window, rather than a
// second copy of it; it sends it through a segment of its own once it has
// one (makeStage).
#pragma once

#include <memory>

#include "display/x11/connection.h"
#include "gdi/geometry.h"
#include "gdi/surface.h"

namespace tw::display::x11 {

class ImageBuffer {
 public:
  // The largest part sent with an ordinary (core) put rather than through
  // the shared segment: a core put of 64K pixels still costs less than the
  // round trip that the segment's next write would wait for. A window no
  // larger than this is best served without a segment at all.
  static constexpr long kLargestCorePut = 64 * 1024;

  // Null only when even ordinary memory is refused. borrow: a window's
  // image, which may show the surfaces written to it in place.
  static std::unique_ptr<ImageBuffer> create(Connection& c, Size size, bool wantShm, bool borrow = false);
  ~ImageBuffer();
  ImageBuffer(const ImageBuffer&) = delete;
  ImageBuffer& operator=(const ImageBuffer&) = delete;

  Size size() const { return size_; }
  bool shared() const { return shared_; }
  // Whether src is not the surface this image shows in place: what it
  // shows of another must go out before src is written.
  bool showsOtherThan(const Surface& src) const { return borrowed_ && source_ && source_ != &src; }

  // Copies the part r (clipped to both) of src, at the same coordinates;
  // an image that shows surfaces in place only takes note of src, which
  // must then outlive it or be replaced by another write.
  void write(const Surface& src, const Rect& r);
  // Shows the part r at the same place in d.
  void put(Drawable d, GC gc, const Rect& r);
  // Shows the part r as last written again (an exposure), never waiting
  // for the server: nothing is written to the shared segment here.
  void refresh(Drawable d, GC gc, const Rect& r);
  // Gives an image that shows its surface in place a shared segment to
  // put it through, where the server has MIT-SHM and the image is large
  // enough: a put then copies the part into the segment, and the server
  // takes it from there rather than from the request. Asks the server
  // (round trips), so the owner calls it when nothing waits; once per image.
  void makeStage();


 private:
  ImageBuffer(Connection& c) : conn_(c) {}
  void waitUntilServerDone();
  // Points the image at the surface it shows; false when there is none.
  bool aimAtSource();
  // Brings the shared image up to date with side_ (the server done first).
  void catchUp();

  Connection& conn_;
  XImage* image_ = nullptr;
  Size size_{};
  // Showing source_ in place: image_ has no pixels of its own.
  bool borrowed_ = false;
  const Surface* source_ = nullptr;
  XShmSegmentInfo shm_{};
  bool shared_ = false;
  // A shared put the server may not have read yet: the next write waits.
  bool serverReading_ = false;
  // Painting presents every drawing call at once, a few hundred pixels
  // each; waiting for the server before each of them would cost a round
  // trip per call. So a shared image written to also keeps an ordinary
  // copy, always complete: while the server may be reading the segment,
  // small parts go out from the copy with a core put (which the request
  // carries, no wait), and behind_ bounds what the segment still lacks.
  XImage* side_ = nullptr;
  // The segment an image that shows its surface in place puts it through
  // (its shm_), once makeStage made it.
  static constexpr long kSmallestStaged = 16 * 1024;
  // Whether the part c went out through the segment.
  bool stagedPut(Drawable d, GC gc, const Rect& c);
  XImage* stage_ = nullptr;
  bool stageAsked_ = false;
  unsigned long stageSerial_ = 0;  // of the last put from the segment
  Rect behind_{};
  Rect lastOnSide_{};  // written to the copy only, for the put that follows
};

// A ZPixmap image of w by h in a new shared segment that the server has
// attached (one round trip), or null where either side refuses; and its end.
XImage* attachSegment(Connection& c, unsigned w, unsigned h, XShmSegmentInfo* shm);
void detachSegment(Connection& c, XImage* image, XShmSegmentInfo* shm);

// Decodes rows of any XImage of the connection's visual.
void decodeImage(const Connection& c, XImage* image, const Rect& r, uint32_t* dst, int dstStride);

}  // namespace tw::display::x11
