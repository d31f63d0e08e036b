#include "gdi/text_painter.h"

#include <algorithm>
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
  if (!c.surface || n <= 0) return;
  const int h = f.metrics().height;
  // The clip is walked once for the whole text: first the box all cells
  // lie in (advances may step back or jump ahead), then each glyph's share
  // of each part of it.
  int left = x, right = x;
  for (int i = 0, at = x; i < n; ++i) {
    const int adv = f.advance(static_cast<unsigned char>(s[i]));
    left = std::min(left, at);
    right = std::max(right, at + adv);
    at += dx ? dx[i] : adv;
  }
  Rect box{left, y, right, y + h};
  if (limit) box = box.intersect(*limit);
  c.eachClipped(box, [&](const Rect& part) {
    int at = x;
    for (int i = 0; i < n; ++i) {
      const auto ch = static_cast<unsigned char>(s[i]);
      const int adv = f.advance(ch);
      const int cellX = at;
      at += dx ? dx[i] : adv;
      const Rect cell = Rect::fromSize(cellX, y, adv, h).intersect(part);
      if (cell.empty()) continue;
      // The columns of the cell this part covers, as a mask (the cell is
      // at most 32 wide, so lo < hi <= 32).
      const int lo = cell.left - cellX, hi = cell.right - cellX;
      const uint32_t upTo = hi >= 32 ? ~0u : (1u << hi) - 1;
      const uint32_t cols = upTo & ~((1u << lo) - 1);
      const uint32_t* bits = f.rows(ch) + (cell.top - y);
      for (int py = cell.top; py < cell.bottom; ++py, ++bits) {
        uint32_t* row = c.surface->row(py);
        for (uint32_t b = *bits & cols; b; b &= b - 1) row[cellX + std::countr_zero(b)] = fg;
      }
    }
  });
}

}  // namespace tw::gdi
