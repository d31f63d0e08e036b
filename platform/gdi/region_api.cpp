// Region objects and painting them: CreateRectRgn, CombineRgn, FillRgn,
// FrameRgn and the rest.
#include <algorithm>
#include <memory>

#include "gdi/context.h"
#include "gdi/dc.h"
#include "gdi/objects.h"
#include "gdi/paint.h"

using namespace tw;
using namespace tw::gdi;

namespace {
Rect ordered(int x1, int y1, int x2, int y2) {
  return Rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Paints every rectangle of a region (logical coordinates) with one
// operation of a solid pattern.
BOOL paintRegion(HDC hdc, HRGN hrgn, uint8_t code, HBRUSH hbr, bool useBrush) {
  DeviceContext* dc = dcOf(hdc);
  RegionObject* rgn = dc ? regionOf(hrgn) : nullptr;
  if (!rgn) return FALSE;
  COLORREF color = 0;
  BrushPaint paint = BrushPaint::Paint;
  if (useBrush) {
    paint = brushColor(hbr, color);
    if (paint == BrushPaint::Invalid) return FALSE;
  }
  Canvas c;
  if (!dc->open(c)) return FALSE;
  if (paint == BrushPaint::Nothing) return TRUE;
  const uint32_t p = c.pixel(color);
  for (const Rect& r : rgn->region.rects()) c.patternFill(c.toSurface(r), code, p);
  return TRUE;
}
}  // namespace

HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2) {
  std::unique_ptr<RegionObject> rgn = std::move(Context::get().spareRegion);
  if (rgn) rgn->region = Region(ordered(x1, y1, x2, y2));
  else rgn = std::make_unique<RegionObject>(Region(ordered(x1, y1, x2, y2)));
  auto h = static_cast<HRGN>(handles().insert(HandleKind::Region, std::move(rgn)));
  if (!h) fail(ERROR_NOT_ENOUGH_MEMORY);
  return h;
}

HRGN WINAPI CreateRectRgnIndirect(const RECT* lprect) {
  if (!lprect) {
    fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

BOOL WINAPI SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom) {
  RegionObject* rgn = regionOf(hrgn);
  if (!rgn) return FALSE;
  rgn->region = Region(ordered(left, top, right, bottom));
  return TRUE;
}

int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode) {
  RegionObject* dst = regionOf(hrgnDst);
  RegionObject* a = dst ? regionOf(hrgnSrc1) : nullptr;
  if (!a) return ERROR;
  if (iMode == RGN_COPY) {
    dst->region = a->region;
    return regionKind(dst->region);
  }
  RegionObject* b = regionOf(hrgnSrc2);
  if (!b) return ERROR;
  Region r = a->region;
  switch (iMode) {
    case RGN_AND: r.intersect(b->region); break;
    case RGN_OR: r.unite(b->region); break;
    case RGN_DIFF: r.subtract(b->region); break;
    case RGN_XOR: {
      Region other = b->region;
      other.subtract(a->region);
      r.subtract(b->region);
      r.unite(other);
      break;
    }
    default:
      fail(ERROR_INVALID_PARAMETER);
      return ERROR;
  }
  dst->region = std::move(r);
  return regionKind(dst->region);
}

int WINAPI OffsetRgn(HRGN hrgn, int x, int y) {
  RegionObject* rgn = regionOf(hrgn);
  if (!rgn) return ERROR;
  rgn->region.offset(x, y);
  return regionKind(rgn->region);
}

BOOL WINAPI EqualRgn(HRGN hrgn1, HRGN hrgn2) {
  RegionObject* a = regionOf(hrgn1);
  RegionObject* b = a ? regionOf(hrgn2) : nullptr;
  if (!b) return ERROR;
  return a->region == b->region ? TRUE : FALSE;
}

BOOL WINAPI PtInRegion(HRGN hrgn, int x, int y) {
  RegionObject* rgn = regionOf(hrgn);
  return rgn && rgn->region.contains(x, y) ? TRUE : FALSE;
}

int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc) {
  RegionObject* rgn = regionOf(hrgn);
  if (!rgn || !lprc) return ERROR;
  Rect b = rgn->region.bounds();
  *lprc = RECT{b.left, b.top, b.right, b.bottom};
  return regionKind(rgn->region);
}

BOOL WINAPI FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr) { return paintRegion(hdc, hrgn, 0xF0, hbr, true); }

BOOL WINAPI PaintRgn(HDC hdc, HRGN hrgn) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return FALSE;
  return paintRegion(hdc, hrgn, 0xF0, dc->state().brush, true);
}

BOOL WINAPI InvertRgn(HDC hdc, HRGN hrgn) { return paintRegion(hdc, hrgn, 0x55, nullptr, false); }

BOOL WINAPI FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h) {
  DeviceContext* dc = dcOf(hdc);
  RegionObject* rgn = dc ? regionOf(hrgn) : nullptr;
  if (!rgn) return FALSE;
  if (w < 0) w = -w;
  if (h < 0) h = -h;
  COLORREF color;
  BrushPaint paint = brushColor(hbr, color);
  if (paint == BrushPaint::Invalid) return FALSE;
  // The frame is what the region loses when it is eroded: the pixels that
  // have no region pixel w columns to one side or h rows above or below.
  const Region& region = rgn->region;
  Rect sides[4];
  int count = 0;
  Region frame;
  if (region.simple()) {
    // A rectangle erodes to the rectangle w and h inside it: what it loses
    // is its four sides, or all of it.
    const Rect b = region.bounds();
    if (2LL * w < b.width() && 2LL * h < b.height()) {
      sides[count++] = {b.left, b.top, b.right, b.top + h};
      sides[count++] = {b.left, b.top + h, b.left + w, b.bottom - h};
      sides[count++] = {b.right - w, b.top + h, b.right, b.bottom - h};
      sides[count++] = {b.left, b.bottom - h, b.right, b.bottom};
    } else {
      sides[count++] = b;
    }
  } else {
    frame = region;
    Region inner = region;
    for (auto [dx, dy] : {std::pair{w, 0}, {-w, 0}, {0, h}, {0, -h}}) {
      Region shifted = region;
      shifted.offset(dx, dy);
      inner.intersect(shifted);
    }
    frame.subtract(inner);
  }
  Canvas c;
  if (!dc->open(c)) return FALSE;
  if (paint == BrushPaint::Nothing) return TRUE;
  const uint32_t p = c.pixel(color);
  for (int i = 0; i < count; ++i) c.fill(c.toSurface(sides[i]), p);
  for (const Rect& r : frame.rects()) c.fill(c.toSurface(r), p);
  return TRUE;
}
