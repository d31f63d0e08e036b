#include "display/x11/screen_reader.h"

#include <algorithm>


namespace tw::display::x11 {

bool ScreenReader::read(const Rect& r, uint32_t* dst) {
  if (r.empty()) return true;
  const int stride = r.width();
  const size_t count = static_cast<size_t>(stride) * r.height();
  if (recentValid_ && r == recent_) {
    std::copy(recentPixels_.begin(), recentPixels_.end(), dst);
    return true;
  }
  recentValid_ = false;
  if (!readFresh(r, dst, stride, count)) return false;
  // Small reads only: the copy kept is never larger than a shared read.
  if (static_cast<long>(count) <= kShmThreshold) {
    recent_ = r;
    recentPixels_.assign(dst, dst + count);
    recentValid_ = true;
  }
  return true;
}

bool ScreenReader::readFresh(const Rect& r, uint32_t* dst, int stride, size_t count) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const Rect inside = r.intersect(conn_.rootBounds());
    // Off the screen is black; the rest is written by the read.
    if (inside != r) std::fill(dst, dst + count, 0u);
    if (inside.empty()) return true;
    uint32_t* at = dst + static_cast<size_t>(inside.top - r.top) * stride + (inside.left - r.left);
    if (readInside(inside, at, stride)) return true;
    // The screen changed size before we heard of it: ask, and try once more.
    conn_.refreshRootSize();
  }
  return false;
}

void ScreenReader::prepare() {
  if (segmentAsked_) return;
  segmentAsked_ = true;
  if (!segment_) makeSegment(kShmThreshold);
}

void ScreenReader::makeSegment(long pixels) {
  segment_.reset();
  segment_ = ShmSegment::attach(conn_, static_cast<size_t>(pixels) * 4);
  capacity_ = segment_ ? pixels : 0;
}

bool ScreenReader::readShared(const Rect& in, uint32_t* dst, int dstStride) {
  if (!segment_->read(conn_.root(), in)) return false;
  const uint32_t* rows = segment_->pixels();
  for (int y = 0; y < in.height(); ++y)
    maskRow(rows + static_cast<size_t>(y) * in.width(), dst + static_cast<size_t>(y) * dstStride, in.width());
  return true;
}

bool ScreenReader::readInside(const Rect& in, uint32_t* dst, int dstStride) {
  const long pixels = static_cast<long>(in.width()) * in.height();
  // A large read makes the segment as large; a small one uses it once the
  // owner has prepared it.
  if (pixels > kShmThreshold && pixels > capacity_ && conn_.hasShm()) makeSegment(pixels);
  if (pixels <= capacity_) return readShared(in, dst, dstStride);
  // A core read: one reply, whose rows are decoded (masked, where they are
  // our words) into dst.
  const int bpp = conn_.bitsPerPixel(conn_.depth());
  const int pad = std::max(conn_.scanlinePad(conn_.depth()), 8);
  const size_t pitch = (static_cast<size_t>(in.width()) * bpp + pad - 1) / pad * pad / 8;
  const auto reply = conn_.await<xcb_get_image_reply_t>(
      xcb_get_image(conn_.xcb(), XCB_IMAGE_FORMAT_Z_PIXMAP, conn_.root(), static_cast<int16_t>(in.left),
                    static_cast<int16_t>(in.top), static_cast<uint16_t>(in.width()),
                    static_cast<uint16_t>(in.height()), ~0u));
  // The root has the screen's depth whatever the reply's depth byte says:
  // its rows are read in the root's layout, and a reply with fewer bytes
  // than those rows does not answer this read.
  if (!reply || bpp == 0 ||
      static_cast<size_t>(xcb_get_image_data_length(reply.get())) < pitch * in.height())
    return false;
  decodeImage(conn_, xcb_get_image_data(reply.get()), pitch, Rect{0, 0, in.width(), in.height()}, dst, dstStride);
  return true;
}

}  // namespace tw::display::x11
