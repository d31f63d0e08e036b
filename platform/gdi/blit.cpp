#include "gdi/blit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gdi/context.h"
#include "gdi/objects.h"
#include "gdi/rop.h"

namespace tw::gdi {

bool DcSource::read(const Rect& r, uint32_t* out) {
  const Point& v = dc_.state().viewport;
  return dc_.read(r.offset(v.x, v.y), out);
}

uint32_t DcSource::background() { return pixelFromColorref(rgbOf(dc_.state().bkColor)); }

bool SurfaceSource::read(const Rect& r, uint32_t* out) {
  const int w = r.width();
  for (int y = r.top; y < r.bottom; ++y) {
    uint32_t* dst = out + static_cast<size_t>(y - r.top) * w;
    for (int x = r.left; x < r.right; ++x)
      *dst++ = s_.bounds().contains(x, y) ? s_.pixel(x, y) : 0;
  }
  return true;
}

namespace {
struct Span {
  int start = 0;  // first covered coordinate
  int size = 0;   // >= 0
  bool negative = false;
};

// Coordinates beyond this are refused rather than overflowed.
constexpr long long kFar = 1LL << 28;

bool normalize(int pos, int extent, Span& out) {
  long long start = extent < 0 ? static_cast<long long>(pos) + extent + 1 : pos;
  long long size = extent < 0 ? -static_cast<long long>(extent) : extent;
  if (start < -kFar || start > kFar || size > kFar) return false;
  out = {static_cast<int>(start), static_cast<int>(size), extent < 0};
  return true;
}

// The scratch buffer never shrinks: growing a vector again fills the part
// added with zeros, which the read then overwrites, and a pick alternates
// small blits with the magnifier's large one.
void growScratch(std::vector<uint32_t>& buf, size_t n) {
  if (buf.size() < n) buf.resize(n);
}

// Reads the source pixels a map pair names into a compact buffer, one
// pixel at a time, and makes the maps index it. For shrinking a source
// far larger than the destination, where reading the whole span would
// not fit in memory.
bool readSparse(BlitSource& src, std::vector<int>& cols, std::vector<int>& rows,
                std::vector<uint32_t>& buf) {
  growScratch(buf, cols.size() * rows.size());
  for (size_t j = 0; j < rows.size(); ++j)
    for (size_t i = 0; i < cols.size(); ++i)
      if (!src.read(Rect::fromSize(cols[i], rows[j], 1, 1), &buf[j * cols.size() + i])) return false;
  for (size_t i = 0; i < cols.size(); ++i) cols[i] = static_cast<int>(i);
  for (size_t j = 0; j < rows.size(); ++j) rows[j] = static_cast<int>(j);
  return true;
}

// map[i] for destination offsets [from, to): the source coordinate shown,
// floor(i * s / d) stepped without a division per entry.
void buildMap(std::vector<int>& map, int from, int to, const Span& d, const Span& s) {
  map.resize(static_cast<size_t>(to - from));
  const bool mirror = d.negative != s.negative;
  int* out = map.data();
  if (!mirror && d.size % s.size == 0) {
    // The same size or a whole enlargement, as a magnifier's: each source
    // coordinate k times in turn, no remainder to step.
    const int k = d.size / s.size;
    int v = s.start + from / k, left = k - from % k;
    for (int i = from; i < to; ++i) {
      *out++ = v;
      if (--left == 0) {
        ++v;
        left = k;
      }
    }
    return;
  }
  const long long start = static_cast<long long>(from) * s.size;
  long long q = start / d.size, rem = start % d.size;
  for (int i = from; i < to; ++i) {
    const int k = static_cast<int>(q);
    map[static_cast<size_t>(i - from)] = s.start + (mirror ? s.size - 1 - k : k);
    rem += s.size;
    while (rem >= d.size) {
      rem -= d.size;
      ++q;
    }
  }
}

BrushObject* patternBrush(DeviceContext& dc) {
  auto* b = handles().get<BrushObject>(dc.state().brush, HandleKind::Brush);
  return b && b->style != BrushObject::Style::Null ? b : nullptr;
}
}  // namespace

BOOL blit(DeviceContext& dst, int x, int y, int w, int h, BlitSource* src, int sx, int sy,
          int sw, int sh, DWORD rop) {
  const uint8_t code = ropCode(rop);
  const bool useSource = ropUsesSource(code);
  const bool usePattern = ropUsesPattern(code);
  if (useSource && !src) {
    fail(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Span dx, dy, srcX, srcY;
  if (!normalize(x, w, dx) || !normalize(y, h, dy) || !normalize(sx, sw, srcX) ||
      !normalize(sy, sh, srcY)) {
    fail(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (useSource && (srcX.size == 0 || srcY.size == 0)) return FALSE;

  Canvas c;
  if (!dst.open(c)) return FALSE;
  if (!c.surface || dx.size == 0 || dy.size == 0) return TRUE;

  uint32_t pattern = 0;
  if (usePattern) {
    BrushObject* b = patternBrush(dst);
    if (!b) return TRUE;  // a null brush paints nothing
    pattern = c.pixel(b->currentColor());
  }

  const Rect target = c.toSurface(Rect::fromSize(dx.start, dy.start, dx.size, dy.size));
  Region visible = c.clip;
  visible.intersect(target);
  if (visible.empty()) return TRUE;
  const Rect bounds = visible.bounds();

  if (!useSource) {
    c.patternFill(target, code, pattern);
    return TRUE;
  }

  Context& ctx = Context::get();
  std::vector<int>& cols = ctx.columns;
  std::vector<int>& rows = ctx.rows;
  buildMap(cols, bounds.left - target.left, bounds.right - target.left, dx, srcX);
  buildMap(rows, bounds.top - target.top, bounds.bottom - target.top, dy, srcY);

  // Only the source pixels the visible part shows.
  // A map runs one way (back for a mirror), so its ends are its extremes.
  const Rect need{std::min(cols.front(), cols.back()), std::min(rows.front(), rows.back()),
                  std::max(cols.front(), cols.back()) + 1, std::max(rows.front(), rows.back()) + 1};
  int needW = need.width();
  std::vector<uint32_t>& buf = ctx.source;
  const long long needArea = static_cast<long long>(needW) * need.height();
  size_t used = static_cast<size_t>(needArea);
  if (needArea > 4 * static_cast<long long>(cols.size() * rows.size()) + (1 << 20)) {
    if (!readSparse(*src, cols, rows, buf)) return FALSE;
    needW = static_cast<int>(cols.size());
    used = cols.size() * rows.size();
  } else {
    growScratch(buf, used);
    if (!src->read(need, buf.data())) return FALSE;
    for (int& v : cols) v -= need.left;
    for (int& v : rows) v -= need.top;
  }

  const bool srcMono = src->mono();
  if (srcMono && !c.mono) {
    const uint32_t fg = pixelFromColorref(rgbOf(dst.state().textColor));
    const uint32_t bg = pixelFromColorref(rgbOf(dst.state().bkColor));
    for (size_t i = 0; i < used; ++i) buf[i] = buf[i] ? bg : fg;
  } else if (!srcMono && c.mono) {
    const uint32_t bg = src->background();
    for (size_t i = 0; i < used; ++i) buf[i] = buf[i] == bg ? 0xFFFFFF : 0;
  }

  // Contiguous source columns let rows be copied whole.
  const bool straight = dx.size == srcX.size && dx.negative == srcX.negative;
  c.eachClipped(target, [&](const Rect& part) {
    const size_t n = static_cast<size_t>(part.width());
    for (int py = part.top; py < part.bottom; ++py) {
      const int srcRow = rows[py - bounds.top];
      uint32_t* drow = c.surface->row(py) + part.left;
      // An enlarged copy repeats whole rows: copy the row just made.
      if (code == 0xCC && py > part.top && rows[py - 1 - bounds.top] == srcRow) {
        std::memcpy(drow, c.surface->row(py - 1) + part.left, sizeof(uint32_t) * n);
        continue;
      }
      const uint32_t* srow = buf.data() + static_cast<size_t>(srcRow) * needW;
      const int* map = cols.data() + (part.left - bounds.left);
      if (code == 0xCC && straight) {
        std::memcpy(drow, srow + map[0], sizeof(uint32_t) * n);
      } else if (code == 0xCC) {
        for (size_t i = 0; i < n; ++i) drow[i] = srow[map[i]];
      } else {
        for (size_t i = 0; i < n; ++i) drow[i] = rop3(code, pattern, srow[map[i]], drow[i]);
      }
    }
  });
  return TRUE;
}

}  // namespace tw::gdi
