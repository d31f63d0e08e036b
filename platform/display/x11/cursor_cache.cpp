#include "display/x11/cursor_cache.h"

#include "display/x11/cursor_request.h"
#include "display/x11/cursor_shape.h"

namespace tw::display::x11 {

namespace {

uint64_t fingerprint(const IconImage& image) {
  // FNV-1a style over everything that shapes the cursor, a 64-bit word at a
  // time: the pointer's moves ask for the cursor again and again, and
  // mixing byte by byte cost more than the rest of handling a move.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
    h ^= h >> 29;
  };
  mix(static_cast<uint64_t>(image.width) << 32 | static_cast<uint32_t>(image.height));
  mix(static_cast<uint64_t>(image.hotspot.x) << 32 | static_cast<uint32_t>(image.hotspot.y));
  uint64_t word = 0;
  int bytes = 0;
  for (uint8_t m : image.andMask) {
    word = word << 8 | m;
    if (++bytes == 8) {
      mix(word);
      word = 0;
      bytes = 0;
    }
  }
  mix(word ^ static_cast<uint64_t>(bytes) << 56);
  const size_t n = image.xorColor.size();
  for (size_t i = 0; i + 1 < n; i += 2)
    mix(static_cast<uint64_t>(image.xorColor[i]) << 32 | image.xorColor[i + 1]);
  if (n % 2) mix(image.xorColor[n - 1]);
  mix(n);
  return h;
}

}  // namespace

CursorCache::~CursorCache() {
  Display* dpy = conn_.display();
  for (auto& [key, cursor] : made_) XFreeCursor(dpy, cursor);
}

Cursor CursorCache::get(const IconImage* image) {
  if (!image) return None;
  const uint64_t key = fingerprint(*image);
  if (auto it = made_.find(key); it != made_.end()) return it->second;
  Cursor c = make(*image);
  if (c) made_.emplace(key, c);
  return c ? c : get(nullptr);
}

Cursor CursorCache::make(const IconImage& image) {
  Display* dpy = conn_.display();
  const CursorBitmaps s = cursorBitmaps(image);
  Pixmap source = XCreateBitmapFromData(dpy, conn_.root(), reinterpret_cast<const char*>(s.source.data()),
                                        static_cast<unsigned>(s.width), static_cast<unsigned>(s.height));
  Pixmap mask = XCreateBitmapFromData(dpy, conn_.root(), reinterpret_cast<const char*>(s.mask.data()),
                                      static_cast<unsigned>(s.width), static_cast<unsigned>(s.height));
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
