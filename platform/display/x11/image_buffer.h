// A client-side XImage of the screen's visual: in a shared-memory segment
// where the server has MIT-SHM, in ordinary memory otherwise. Windows keep
// one of their size to show what they present (and answer Expose from);
// the screen reader keeps one for large reads. An ordinary image for a
// window, where the server's pixels have the layout of our surfaces, has no
// pixels of its own: it shows the surface last written, which the layer
// keeps for as long as the window, rather than a second copy of it.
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
  // Decodes the part r of the image into dst (r.width() pixels per row,
  // rows top-down). Not for an image that shows surfaces in place.
  void read(const Rect& r, uint32_t* dst, int dstStride);
  // Shows the part r at the same place in d.
  void put(Drawable d, GC gc, const Rect& r);
  // Shows the part r as last written again (an exposure), never waiting
  // for the server: nothing is written to the shared segment here.
  void refresh(Drawable d, GC gc, const Rect& r);
  // Fills the whole image from d at (x, y); shared images only. False on an
  // error (the rectangle left the drawable).
  bool fetch(Drawable d, int x, int y);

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
  Rect behind_{};
  Rect lastOnSide_{};  // written to the copy only, for the put that follows
};

// Decodes rows of any XImage of the connection's visual.
void decodeImage(const Connection& c, XImage* image, const Rect& r, uint32_t* dst, int dstStride);

}  // namespace tw::display::x11
