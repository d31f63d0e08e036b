// Pens and lines: CreatePen, MoveToEx, LineTo, Rectangle. Every pen draws
// solid; a pen wider than one pixel draws a square of its width at each
// point of the line.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "gdi/context.h"
#include "gdi/dc.h"
#include "gdi/objects.h"
#include "gdi/paint.h"

using namespace tw;
using namespace tw::gdi;

namespace {
PenObject* currentPen(DeviceContext& dc) {
  auto* p = handles().get<PenObject>(dc.state().pen, HandleKind::Pen);
  return p && p->style != PS_NULL ? p : nullptr;
}

// Bresenham from a to b, b itself excluded, as LineTo draws.
void line(Canvas& c, Point a, Point b, int width, uint32_t p) {
  int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int err = dx + dy;
  const int lo = (width - 1) / 2;
  for (Point q = a; !(q == b);) {
    if (width <= 1) c.plot(q.x, q.y, p);
    else c.fill(Rect::fromSize(q.x - lo, q.y - lo, width, width), p);
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      q.x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      q.y += sy;
    }
  }
}
}  // namespace

HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color) {
  if (iStyle < PS_SOLID || iStyle > PS_INSIDEFRAME) {
    fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Context::get();
  auto h = static_cast<HPEN>(handles().insert(
      HandleKind::Pen, std::make_unique<PenObject>(iStyle, std::max(cWidth, 0), color)));
  if (!h) fail(ERROR_NOT_ENOUGH_MEMORY);
  return h;
}

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return FALSE;
  Point& pos = dc->state().penPos;
  if (lppt) *lppt = {pos.x, pos.y};
  pos = {x, y};
  return TRUE;
}

BOOL WINAPI LineTo(HDC hdc, int x, int y) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return FALSE;
  Canvas c;
  if (!dc->open(c)) return FALSE;
  Point from = dc->state().penPos;
  dc->state().penPos = {x, y};
  PenObject* pen = currentPen(*dc);
  if (!pen || !c.surface) return TRUE;
  line(c, {from.x + c.offset.x, from.y + c.offset.y}, {x + c.offset.x, y + c.offset.y},
       pen->width, c.pixel(pen->color));
  return TRUE;
}

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return FALSE;
  Canvas c;
  if (!dc->open(c)) return FALSE;
  Rect r = c.toSurface(Rect{std::min(left, right), std::min(top, bottom), std::max(left, right),
                            std::max(top, bottom)});
  PenObject* pen = currentPen(*dc);
  COLORREF fill;
  bool filled = brushColor(dc->state().brush, fill) == BrushPaint::Paint;
  if (!pen) {
    // Without a pen the interior reaches one pixel short of right and bottom.
    if (filled) c.fill({r.left, r.top, r.right - 1, r.bottom - 1}, c.pixel(fill));
    return TRUE;
  }
  const int w = std::max(pen->width, 1);
  if (filled) c.fill({r.left + w, r.top + w, r.right - w, r.bottom - w}, c.pixel(fill));
  const uint32_t p = c.pixel(pen->color);
  for (int i = 0; i < w; ++i)
    frameRect(c, {r.left + i, r.top + i, r.right - i, r.bottom - i}, 0xF0, p);
  return TRUE;
}
