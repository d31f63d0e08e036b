#include "gdi/text_painter.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "gdi/context.h"

namespace tw::gdi {

const BitmapFont& faceOf(HFONT) { return uiFont(); }

int textWidth(const BitmapFont& f, const char* s, int n, const INT* dx) {
  int w = 0;
  eachCharacter(f, s, n, dx, [&](const BitmapFont::Glyph&, int adv, int, int) { w += adv; });
  return w;
}

int characterAdvance(const BitmapFont& f, std::string_view s, size_t i) {
  if (i >= s.size()) return 0;
  return f.advance(utf8::decode(s, i).cp);
}

void drawGlyphs(Canvas& c, const BitmapFont& f, int x, int y, const char* s, int n, uint32_t fg,
                const INT* dx, const Rect* limit) {
  if (!c.surface || n <= 0) return;
  const int h = f.metrics().height;
  // The clip is walked once for the whole text: first the box all cells
  // lie in (advances may step back or jump ahead), then each glyph's share
  // of each part of it.
  int left = x, right = x;
  int at = x;
  eachCharacter(f, s, n, dx, [&](const BitmapFont::Glyph& g, int step, int, int) {
    left = std::min(left, at);
    right = std::max(right, at + g.advance);
    at += step;
  });
  Rect box{left, y, right, y + h};
  if (limit) box = box.intersect(*limit);
  c.eachClipped(box, [&](const Rect& part) {
    int at = x;
    eachCharacter(f, s, n, dx, [&](const BitmapFont::Glyph& g, int step, int, int) {
      const int adv = g.advance;
      const int cellX = at;
      at += step;
      const Rect cell = Rect::fromSize(cellX, y, adv, h).intersect(part);
      if (cell.empty()) return;
      // The columns of the cell this part covers, as a mask (the cell is
      // at most 32 wide, so lo < hi <= 32).
      const int lo = cell.left - cellX, hi = cell.right - cellX;
      const uint32_t upTo = hi >= 32 ? ~0u : (1u << hi) - 1;
      const uint32_t cols = upTo & ~((1u << lo) - 1);
      const uint32_t* bits = g.rows.data() + (cell.top - y);
      for (int py = cell.top; py < cell.bottom; ++py, ++bits) {
        uint32_t* row = c.surface->row(py);
        for (uint32_t b = *bits & cols; b; b &= b - 1) row[cellX + std::countr_zero(b)] = fg;
      }
    });
  });
}

namespace {
// Runs kept drawn are short labels: past these sizes a run is drawn each
// time, so the kept pixels stay a few kilobytes.
constexpr int kKeptChars = 32;
constexpr int kKeptPixels = 2048;

// The kept drawing of the run, drawn now if it was not kept.
const Context::TextRun& keptRun(const BitmapFont& f, const char* s, int n, int width, uint32_t fg,
                                uint32_t bk) {
  Context& ctx = Context::get();
  Context::TextRun* oldest = &ctx.textRuns[0];
  for (Context::TextRun& r : ctx.textRuns) {
    if (r.face == &f && r.fg == fg && r.bk == bk && r.text.size() == static_cast<size_t>(n) &&
        std::memcmp(r.text.data(), s, static_cast<size_t>(n)) == 0) {
      r.drawn = ++ctx.textRunsDrawn;
      return r;
    }
    if (r.drawn < oldest->drawn) oldest = &r;
  }
  Context::TextRun& r = *oldest;
  const int h = f.metrics().height;
  r.text.assign(s, static_cast<size_t>(n));
  r.face = &f;
  r.fg = fg;
  r.bk = bk;
  r.width = width;
  r.height = h;
  r.pixels.assign(static_cast<size_t>(width) * h, bk);
  int at = 0;
  eachCharacter(f, s, n, nullptr, [&](const BitmapFont::Glyph& g, int adv, int, int) {
    const uint32_t* bits = g.rows.data();
    for (int py = 0; py < h; ++py) {
      uint32_t* row = r.pixels.data() + static_cast<size_t>(py) * width + at;
      for (uint32_t b = bits[py]; b; b &= b - 1) row[std::countr_zero(b)] = fg;
    }
    at += adv;
  });
  r.drawn = ++ctx.textRunsDrawn;
  return r;
}
}  // namespace

void drawOpaqueRun(Canvas& c, const BitmapFont& f, int x, int y, const char* s, int n, int width,
                   uint32_t fg, uint32_t bk, const Rect* limit) {
  if (!c.surface || n <= 0) return;
  const int h = f.metrics().height;
  Rect box{x, y, x + width, y + h};
  if (limit) box = box.intersect(*limit);
  if (n > kKeptChars || static_cast<long long>(width) * h > kKeptPixels) {
    c.fill(box, bk);
    drawGlyphs(c, f, x, y, s, n, fg, nullptr, limit);
    return;
  }
  if (box.empty()) return;
  const Context::TextRun& run = keptRun(f, s, n, width, fg, bk);
  const size_t stride = static_cast<size_t>(c.surface->width());
  c.eachClipped(box, [&](const Rect& part) {
    const size_t bytes = sizeof(uint32_t) * static_cast<size_t>(part.width());
    const uint32_t* from = run.pixels.data() + static_cast<size_t>(part.top - y) * width + (part.left - x);
    uint32_t* row = c.surface->row(part.top) + part.left;
    int first = part.bottom, last = part.top - 1;
    for (int py = part.top; py < part.bottom; ++py, from += width, row += stride) {
      if (std::memcmp(row, from, bytes) == 0) continue;
      std::memcpy(row, from, bytes);
      first = std::min(first, py);
      last = py;
    }
    return Rect{part.left, first, part.right, last + 1};
  });
}

}  // namespace tw::gdi
