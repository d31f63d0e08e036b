#include "gdi/text_painter.h"

namespace tw::gdi {

const BitmapFont& faceOf(HFONT) { return uiFont(); }

int textWidth(const BitmapFont& f, const char* s, int n, const INT* dx) {
  int w = 0;
  for (int i = 0; i < n; ++i) w += dx ? dx[i] : f.advance(static_cast<unsigned char>(s[i]));
  return w;
}

void drawGlyphs(Canvas& c, const BitmapFont& f, int x, int y, const char* s, int n, uint32_t fg,
                const INT* dx, const Rect* limit) {
  if (!c.surface) return;
  const int h = f.metrics().height;
  for (int i = 0; i < n; ++i) {
    const auto ch = static_cast<unsigned char>(s[i]);
    const int adv = f.advance(ch);
    Rect cell = Rect::fromSize(x, y, adv, h);
    if (limit) cell = cell.intersect(*limit);
    c.eachClipped(cell, [&](const Rect& part) {
      for (int py = part.top; py < part.bottom; ++py) {
        uint32_t* row = c.surface->row(py);
        for (int px = part.left; px < part.right; ++px)
          if (f.pixel(ch, px - x, py - y)) row[px] = fg;
      }
    });
    x += dx ? dx[i] : adv;
  }
}

}  // namespace tw::gdi
