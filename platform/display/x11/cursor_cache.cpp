#include "display/x11/cursor_cache.h"

#include "display/x11/cursor_request.h"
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

}  // namespace

CursorCache::~CursorCache() {
  Display* dpy = conn_.display();
  for (const Made& m : made_) XFreeCursor(dpy, m.cursor);
}

Cursor CursorCache::get(const IconImage* image) {
  if (!image) return None;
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
  Cursor c = make(*image);
  if (!c) return None;
  made_.push_back({*image, c});
  lastAsked_ = image;
  lastIndex_ = made_.size() - 1;
  return c;
}

Cursor CursorCache::make(const IconImage& image) {
  Display* dpy = conn_.display();
  const CursorBitmaps s = cursorBitmaps(image);
  auto bitmap = [&](const std::vector<uint8_t>& bits) {
    const auto w = static_cast<unsigned>(s.width), h = static_cast<unsigned>(s.height);
    if (Pixmap p = createBitmap(dpy, conn_.root(), bits.data(), w, h)) return p;
    return XCreateBitmapFromData(dpy, conn_.root(), reinterpret_cast<const char*>(bits.data()), w, h);
  };
  Pixmap source = bitmap(s.source);
  Pixmap mask = bitmap(s.mask);
  XColor white{}, black{};
  white.red = white.green = white.blue = 0xFFFF;
  white.flags = black.flags = DoRed | DoGreen | DoBlue;
  Cursor c = 0;
  if (source && mask)
    c = createBitmapCursor(dpy, source, mask, white, black, static_cast<unsigned>(s.hotspot.x),
                           static_cast<unsigned>(s.hotspot.y));
  if (source) XFreePixmap(dpy, source);
  if (mask) XFreePixmap(dpy, mask);
  return c;
}

}  // namespace tw::display::x11
