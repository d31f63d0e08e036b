#include "display/x11/image_buffer.h"

#include <algorithm>
#include <cstring>

namespace tw::display::x11 {

// Eight at a time with the rows kept apart, so that -O2 (whose vectoriser
// takes only loops it needs no scalar rest for) makes vector code of the
// block.
void maskRow(const uint32_t* __restrict in, uint32_t* __restrict out, int width) {
  int x = 0;
  for (; x + 8 <= width; x += 8)
    for (int k = 0; k < 8; ++k) out[x + k] = in[x + k] & 0xFFFFFFu;
  for (; x < width; ++x) out[x] = in[x] & 0xFFFFFFu;
}

uint32_t loadPixel(const uint8_t* p, int bpp, bool msbFirst) {
  const int bytes = bpp / 8;
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(p[msbFirst ? bytes - 1 - i : i]) << (8 * i);
  return v;
}

void storePixel(uint8_t* p, int bpp, bool msbFirst, uint32_t v) {
  const int bytes = bpp / 8;
  for (int i = 0; i < bytes; ++i) p[msbFirst ? bytes - 1 - i : i] = static_cast<uint8_t>(v >> (8 * i));
}

namespace {

bool msbFirst(const Connection& c) { return c.setup()->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST; }

size_t pitchOf(const Connection& c, int width) {
  const int bpp = c.bitsPerPixel(c.depth());
  const int pad = std::max(c.scanlinePad(c.depth()), 8);
  return (static_cast<size_t>(width) * bpp + pad - 1) / pad * pad / 8;
}

}  // namespace

void decodeImage(const Connection& c, const uint8_t* data, size_t pitch, const Rect& r, uint32_t* dst,
                 int dstStride) {
  // Locals throughout: the rows written could alias r for all the compiler
  // knows, which would keep it from vectorising the copy.
  const bool direct = c.wordPixels();
  const int left = r.left, top = r.top, bottom = r.bottom, width = r.width();
  const int bpp = c.bitsPerPixel(c.depth());
  const bool msb = msbFirst(c);
  const PixelFormat format = c.format();
  for (int y = top; y < bottom; ++y) {
    uint32_t* out = dst + static_cast<size_t>(y - top) * dstStride;
    const uint8_t* row = data + static_cast<size_t>(y) * pitch;
    if (direct) {
      maskRow(reinterpret_cast<const uint32_t*>(row) + left, out, width);
    } else {
      for (int x = 0; x < width; ++x)
        out[x] = format.decode(loadPixel(row + static_cast<size_t>(left + x) * (bpp / 8), bpp, msb));
    }
  }
}

std::unique_ptr<ImageBuffer> ImageBuffer::create(Connection& c, Size size) {
  std::unique_ptr<ImageBuffer> b(new ImageBuffer(c));
  b->size_ = {std::max(size.width, 1), std::max(size.height, 1)};
  b->bpp_ = c.bitsPerPixel(c.depth());
  // Whole bytes a pixel: the depths of true-colour screens.
  if (b->bpp_ < 8 || b->bpp_ % 8 != 0) return nullptr;
  b->pitch_ = pitchOf(c, b->size_.width);
  if (c.wordPixels()) {
    b->borrowed_ = true;
    return b;
  }
  b->pixels_.assign(b->pitch_ * static_cast<size_t>(b->size_.height), 0);
  return b;
}

void ImageBuffer::write(const Surface& src, const Rect& r) {
  if (borrowed_) {
    source_ = &src;
    return;
  }
  const Rect c = r.intersect(src.bounds()).intersect(Rect{0, 0, size_.width, size_.height});
  const PixelFormat format = conn_.format();
  const bool msb = msbFirst(conn_);
  const int bytes = bpp_ / 8;
  for (int y = c.top; y < c.bottom; ++y) {
    const uint32_t* in = src.row(y);
    uint8_t* out = pixels_.data() + static_cast<size_t>(y) * pitch_;
    for (int x = c.left; x < c.right; ++x) storePixel(out + static_cast<size_t>(x) * bytes, bpp_, msb, format.encode(in[x]));
  }
}

unsigned ImageBuffer::putRows(xcb_drawable_t d, xcb_gcontext_t gc, const Rect& c, const uint8_t* first,
                              size_t pitch) {
  // Requests stay within the server's largest; whole rows that lie in
  // memory as the request carries them go out in place, parts of rows
  // through a small scratch copy.
  const size_t rowBytes = pitchOf(conn_, c.width());
  const size_t room = conn_.maxRequestBytes() - 32;
  const bool inPlace = rowBytes == pitch;
  constexpr size_t kLargestScratch = 8 * 1024;
  const size_t bandBytes = inPlace ? room : std::min(room, std::max(kLargestScratch, rowBytes));
  const int band = static_cast<int>(std::max<size_t>(1, bandBytes / rowBytes));
  unsigned sequence = 0;
  for (int y = c.top; y < c.bottom; y += band) {
    const int h = std::min(band, c.bottom - y);
    const uint8_t* rows = first + static_cast<size_t>(y - c.top) * pitch;
    if (!inPlace) {
      scratch_.resize(rowBytes * h);
      for (int k = 0; k < h; ++k)
        std::memcpy(scratch_.data() + k * rowBytes, rows + k * pitch, static_cast<size_t>(c.width()) * (bpp_ / 8));
      rows = scratch_.data();
    }
    const unsigned s = xcb_put_image(conn_.xcb(), XCB_IMAGE_FORMAT_Z_PIXMAP, d, gc, static_cast<uint16_t>(c.width()),
                                     static_cast<uint16_t>(h), static_cast<int16_t>(c.left), static_cast<int16_t>(y),
                                     0, static_cast<uint8_t>(conn_.depth()), static_cast<uint32_t>(rowBytes * h), rows)
                           .sequence;
    if (!sequence) sequence = s;
  }
  return sequence;
}

unsigned ImageBuffer::put(xcb_drawable_t d, xcb_gcontext_t gc, const Rect& r) {
  if (!borrowed_) {
    const Rect c = r.intersect(Rect{0, 0, size_.width, size_.height});
    if (c.empty()) return 0;
    return putRows(d, gc, c, pixels_.data() + c.top * pitch_ + static_cast<size_t>(c.left) * (bpp_ / 8), pitch_);
  }
  if (!source_ || source_->width() <= 0 || source_->height() <= 0) return 0;
  Rect c = r.intersect(Rect{0, 0, size_.width, size_.height}).intersect(source_->bounds());
  if (c.empty()) return 0;
  if (const unsigned staged = stagedPut(d, gc, c)) return staged;
  // The surface is what the window shows, at the sides of c too: a part
  // nearly as wide as the surface goes out as its whole rows, sent in
  // place (a few pixels more, against a copy of them all).
  const int width = source_->width();
  if (size_.width == width && 4L * c.width() >= 3L * width) c = {0, c.top, width, c.bottom};
  const auto* pixels = reinterpret_cast<const uint8_t*>(source_->data());
  const size_t pitch = static_cast<size_t>(width) * 4;
  return putRows(d, gc, c, pixels + c.top * pitch + static_cast<size_t>(c.left) * 4, pitch);
}

void ImageBuffer::makeStage() {
  if (stageAsked_ || !borrowed_) return;
  stageAsked_ = true;
  if (static_cast<long>(size_.width) * size_.height < kSmallestStaged) return;
  stage_ = ShmSegment::attach(conn_, static_cast<size_t>(size_.width) * size_.height * 4);
}

unsigned ImageBuffer::stagedPut(xcb_drawable_t d, xcb_gcontext_t gc, const Rect& c) {
  if (!stage_) return 0;
  // The server has read the segment once a later request's reply or event
  // came back. Until then a part goes out in the request instead, unless
  // it is so large that waiting for the server costs less.
  if (stageSequence_ && !conn_.taken(stageSequence_)) {
    if (static_cast<long>(c.width()) * c.height() <= kLargestCorePut) return 0;
    conn_.sync();
  }
  const size_t bytes = static_cast<size_t>(c.width()) * 4;
  for (int y = c.top; y < c.bottom; ++y)
    std::memcpy(stage_->pixels() + static_cast<size_t>(y) * size_.width + c.left, source_->row(y) + c.left, bytes);
  stageSequence_ = stage_->put(d, gc, size_, c);
  return stageSequence_;
}

}  // namespace tw::display::x11
