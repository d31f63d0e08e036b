#include "gdi/canvas.h"

#include "gdi/rop.h"

namespace tw::gdi {

uint32_t Canvas::pixel(COLORREF c) const {
  uint32_t p = pixelFromColorref(c & 0x00FFFFFF);
  return mono ? monoPixel(p) : p;
}

void Canvas::patternFill(const Rect& r, uint8_t code, uint32_t pattern) {
  eachClipped(r, [&](const Rect& part) {
    for (int y = part.top; y < part.bottom; ++y) {
      uint32_t* row = surface->row(y);
      if (code == 0xF0) {
        for (int x = part.left; x < part.right; ++x) row[x] = pattern;
      } else {
        for (int x = part.left; x < part.right; ++x) row[x] = rop3(code, pattern, 0, row[x]);
      }
    }
  });
}

void Canvas::plot(int x, int y, uint32_t p) {
  eachClipped(Rect{x, y, x + 1, y + 1}, [&](const Rect&) { surface->setPixel(x, y, p); });
}

void Canvas::flush() {
  if (dirty_.empty()) return;
  if (bitmap) bitmap->commit(dirty_);
  if (target) target->changed(dirty_);
  dirty_ = Rect{};
}

}  // namespace tw::gdi
