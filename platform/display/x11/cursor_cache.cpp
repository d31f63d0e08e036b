#include "display/x11/cursor_cache.h"

#include "display/x11/cursor_shape.h"

namespace tw::display::x11 {

namespace {

// Everything that shapes the cursor. The masks and colours compare as
// blocks of memory: a few hundred instructions for a 32x32 cursor, where
// hashing them word by word cost tens of thousands at every change of the
// cursor (two per pick).
bool sameShape(const IconImage& a, const IconImage& b) {
  return a.width == b.width && a.height == b.height && a.hotspot.x == b.hotspot.x && a.hotspot.y == b.hotspot.y &&
         a.andMask == b.andMask && a.xorColor == b.xorColor;
}

unsigned char reversedBits(unsigned char b) {
  b = static_cast<unsigned char>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<unsigned char>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<unsigned char>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

}  // namespace

CursorCache::~CursorCache() {
  for (const Made& m : made_) xcb_free_cursor(conn_.xcb(), m.cursor);
}

xcb_cursor_t CursorCache::get(const IconImage* image) {
  if (!image) return 0;
  // The image last asked for at this address is the likely match: it is
  // compared first, so a change between two cursors compares one image.
  const size_t n = made_.size();
  const size_t from = lastAsked_ == image ? lastIndex_ : 0;
  for (size_t k = 0; k < n; ++k) {
    const size_t i = (from + k) % n;
    if (sameShape(made_[i].image, *image)) {
      lastAsked_ = image;
      lastIndex_ = i;
      return made_[i].cursor;
    }
  }
  const xcb_cursor_t c = make(*image);
  if (!c) return 0;
  made_.push_back({*image, c});
  lastAsked_ = image;
  lastIndex_ = made_.size() - 1;
  return c;
}

xcb_pixmap_t CursorCache::bitmap(const std::vector<uint8_t>& bits, int width, int height) {
  if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) return 0;
  // The server's bitmap rows: a pad of 8, 16 or 32 bits, and within a unit
  // wider than a byte, bytes in the image byte order. Where the bit order
  // and the byte order agree, each byte holds the same eight pixels it holds
  // in XBM, its bits reversed for most significant first.
  const xcb_setup_t* s = conn_.setup();
  const bool lsbBits = s->bitmap_format_bit_order == XCB_IMAGE_ORDER_LSB_FIRST;
  if (s->bitmap_format_scanline_unit > 8 && lsbBits != (s->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST)) return 0;
  const int pad = s->bitmap_format_scanline_pad;
  if (pad != 8 && pad != 16 && pad != 32) return 0;
  const size_t from = (static_cast<size_t>(width) + 7) / 8;
  const size_t to = (static_cast<size_t>(width) + pad - 1) / pad * pad / 8;
  const size_t bytes = to * height;
  if (bytes + 32 > conn_.maxRequestBytes()) return 0;
  std::vector<uint8_t> rows(bytes, 0);
  for (int y = 0; y < height; ++y)
    for (size_t i = 0; i < from; ++i) {
      const uint8_t b = bits[y * from + i];
      rows[y * to + i] = lsbBits ? b : reversedBits(b);
    }
  xcb_connection_t* c = conn_.xcb();
  const xcb_pixmap_t pixmap = conn_.newId();
  xcb_create_pixmap(c, 1, pixmap, conn_.root(), static_cast<uint16_t>(width), static_cast<uint16_t>(height));
  const xcb_gcontext_t gc = conn_.newId();
  xcb_create_gc(c, gc, pixmap, 0, nullptr);
  xcb_put_image(c, XCB_IMAGE_FORMAT_XY_PIXMAP, pixmap, gc, static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                0, 0, 0, 1, static_cast<uint32_t>(bytes), rows.data());
  xcb_free_gc(c, gc);
  return pixmap;
}

xcb_cursor_t CursorCache::make(const IconImage& image) {
  const CursorBitmaps s = cursorBitmaps(image);
  const xcb_pixmap_t source = bitmap(s.source, s.width, s.height);
  const xcb_pixmap_t mask = bitmap(s.mask, s.width, s.height);
  xcb_cursor_t cursor = 0;
  if (source && mask) {
    cursor = conn_.newId();
    // White foreground, black background.
    xcb_create_cursor(conn_.xcb(), cursor, source, mask, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0,
                      static_cast<uint16_t>(s.hotspot.x), static_cast<uint16_t>(s.hotspot.y));
  }
  if (source) xcb_free_pixmap(conn_.xcb(), source);
  if (mask) xcb_free_pixmap(conn_.xcb(), mask);
  return cursor;
}

}  // namespace tw::display::x11
