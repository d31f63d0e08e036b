#include "display/x11/image_buffer.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>


namespace tw::display::x11 {

namespace {

bool hostOrder(const XImage* image) {
  return image->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
}

bool rowsAreRgb(const Connection& c, const XImage* image) {
  return image->bits_per_pixel == 32 && hostOrder(image) && c.format().isRgb();
}

}  // namespace

// Eight at a time with the rows kept apart, so that -O2 (whose vectoriser
// takes only loops it needs no scalar rest for) makes vector code of the
// block.
void maskRow(const uint32_t* __restrict in, uint32_t* __restrict out, int width) {
  int x = 0;
  for (; x + 8 <= width; x += 8)
    for (int k = 0; k < 8; ++k) out[x + k] = in[x + k] & 0xFFFFFFu;
  for (; x < width; ++x) out[x] = in[x] & 0xFFFFFFu;
}

void decodeImage(const Connection& c, XImage* image, const Rect& r, uint32_t* dst, int dstStride) {
  // Locals throughout: the rows written could alias r for all the compiler
  // knows, which would keep it from vectorising the copy.
  const bool direct = rowsAreRgb(c, image);
  const int left = r.left, top = r.top, bottom = r.bottom, width = r.width();
  const PixelFormat format = c.format();
  for (int y = top; y < bottom; ++y) {
    uint32_t* out = dst + static_cast<size_t>(y - top) * dstStride;
    if (direct) {
      const auto* in = reinterpret_cast<const uint32_t*>(image->data + static_cast<size_t>(y) * image->bytes_per_line) + left;
      maskRow(in, out, width);
    } else {
      for (int x = 0; x < width; ++x) out[x] = format.decode(static_cast<uint32_t>(XGetPixel(image, left + x, y)));
    }
  }
}

std::unique_ptr<ImageBuffer> ImageBuffer::create(Connection& c, Size size) {
  std::unique_ptr<ImageBuffer> b(new ImageBuffer(c));
  const unsigned w = static_cast<unsigned>(std::max(size.width, 1));
  const unsigned h = static_cast<unsigned>(std::max(size.height, 1));
  b->size_ = {static_cast<int>(w), static_cast<int>(h)};
  XImage* img = XCreateImage(c.display(), c.visual(), c.depth(), ZPixmap, 0, nullptr, w, h, 32, 0);
  if (!img) return nullptr;
  b->image_ = img;
  if (rowsAreRgb(c, img)) {
    b->borrowed_ = true;
    return b;
  }
  img->data = static_cast<char*>(std::calloc(static_cast<size_t>(img->bytes_per_line), h));
  if (!img->data) return nullptr;  // the destructor frees the image
  return b;
}

ImageBuffer::~ImageBuffer() {
  if (!image_) return;
  if (borrowed_) image_->data = nullptr;  // the surface's pixels are not ours to free
  XDestroyImage(image_);
}

namespace {

// Xlib sends a put of part of an image's rows through a scratch buffer as
// large as the part, which it keeps for the life of the connection; bands
// of rows no larger than this keep that buffer small.
constexpr long kLargestBand = 8 * 1024;

void corePut(Display* dpy, Drawable d, GC gc, XImage* image, const Rect& c) {
  if (c.left == 0 && c.width() == image->width) {
    // Whole rows lie in the image as the request carries them: Xlib sends
    // them in place, in one request and one write, with no scratch copy.
    XPutImage(dpy, d, gc, image, 0, c.top, 0, c.top, static_cast<unsigned>(c.width()),
              static_cast<unsigned>(c.height()));
    return;
  }
  const long rowBytes = static_cast<long>(c.width()) * ((image->bits_per_pixel + 7) / 8);
  const int band = static_cast<int>(std::max<long>(1, kLargestBand / std::max<long>(rowBytes, 1)));
  for (int y = c.top; y < c.bottom; y += band) {
    const int h = std::min(band, c.bottom - y);
    XPutImage(dpy, d, gc, image, c.left, y, c.left, y, static_cast<unsigned>(c.width()), static_cast<unsigned>(h));
  }
}

}  // namespace

bool ImageBuffer::aimAtSource() {
  if (!source_ || source_->width() <= 0 || source_->height() <= 0) return false;
  // The surface's rows are 0x00RRGGBB words without padding: the server's
  // layout here, so the image is a view of them.
  image_->width = source_->width();
  image_->height = source_->height();
  image_->bytes_per_line = source_->width() * 4;
  image_->data = reinterpret_cast<char*>(const_cast<uint32_t*>(source_->data()));
  return true;
}

void ImageBuffer::write(const Surface& src, const Rect& r) {
  if (borrowed_) {
    source_ = &src;
    return;
  }
  const Rect c = r.intersect(src.bounds()).intersect(Rect{0, 0, image_->width, image_->height});
  const PixelFormat format = conn_.format();
  for (int y = c.top; y < c.bottom; ++y) {
    const uint32_t* in = src.row(y);
    for (int x = c.left; x < c.right; ++x) XPutPixel(image_, x, y, format.encode(in[x]));
  }
}

void ImageBuffer::put(Drawable d, GC gc, const Rect& r) {
  if (!borrowed_) {
    const Rect c = r.intersect(Rect{0, 0, image_->width, image_->height});
    if (!c.empty()) corePut(conn_.display(), d, gc, image_, c);
    return;
  }
  if (!aimAtSource()) return;
  Rect c = r.intersect(Rect{0, 0, size_.width, size_.height}).intersect(source_->bounds());
  if (c.empty() || stagedPut(d, gc, c)) return;
  // The surface is what the window shows, at the sides of c too: a part
  // nearly as wide as the surface goes out as its whole rows, sent in
  // place (a few pixels more, against a copy of them all).
  if (size_.width == image_->width && 4L * c.width() >= 3L * image_->width) c = {0, c.top, image_->width, c.bottom};
  corePut(conn_.display(), d, gc, image_, c);
}

void ImageBuffer::makeStage() {
  if (stageAsked_ || !borrowed_) return;
  stageAsked_ = true;
  if (static_cast<long>(size_.width) * size_.height < kSmallestStaged) return;
  stage_ = ShmSegment::attach(conn_, static_cast<size_t>(size_.width) * size_.height * 4);
}

bool ImageBuffer::stagedPut(Drawable d, GC gc, const Rect& c) {
  if (!stage_) return false;
  Display* dpy = conn_.display();
  // The server has read the segment once a later request's reply or event
  // came back. Until then a part goes out in the request instead, unless
  // it is so large that waiting for the server costs less.
  if (stageSerial_ && LastKnownRequestProcessed(dpy) < stageSerial_) {
    if (static_cast<long>(c.width()) * c.height() <= kLargestCorePut) return false;
    XSync(dpy, False);
  }
  const size_t bytes = static_cast<size_t>(c.width()) * 4;
  for (int y = c.top; y < c.bottom; ++y)
    std::memcpy(stage_->pixels() + static_cast<size_t>(y) * size_.width + c.left, source_->row(y) + c.left, bytes);
  stageSerial_ = NextRequest(dpy);
  stage_->put(d, gc, size_, c);
  return true;
}

}  // namespace tw::display::x11
