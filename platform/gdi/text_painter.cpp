#include "gdi/text_painter.h"

#include <bit>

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
      // The columns of the cell this part covers, as a mask (the cell is at
      // most 32 wide, so lo < hi <= 32).
      const int lo = part.left - x, hi = part.right - x;
      const uint32_t upTo = hi >= 32 ? ~0u : (1u << hi) - 1;
      const uint32_t cols = upTo & ~((1u << lo) - 1);
      for (int py = part.top; py < part.bottom; ++py) {
        uint32_t* row = c.surface->row(py);
        for (uint32_t bits = f.rowBits(ch, py - y) & cols; bits; bits &= bits - 1)
          row[x + std::countr_zero(bits)] = fg;
      }
    });
    x += dx ? dx[i] : adv;
  }
}

}  // namespace tw::gdi
