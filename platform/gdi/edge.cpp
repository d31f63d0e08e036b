// DrawEdge: the classic two-ring 3-D border.
//
// Each ring is one pixel wide, the outer ring on the rectangle's border and
// the inner ring just inside it. Within a ring the top and left sides are
// drawn first and the bottom and right sides over them, so the top-left
// colour owns the top-left corner only and the bottom-right colour owns the
// other three: the top-right and bottom-left corner pixels are shadow on a
// raised edge, as on a classic Windows button.
#include "gdi/context.h"
#include "gdi/dc.h"
#include "gdi/paint.h"

using namespace tw;
using namespace tw::gdi;

namespace {
struct RingColors {
  int topLeft;
  int bottomRight;
};

// The system colours of one ring (-1: the ring is not drawn).
RingColors ringColors(UINT edge, UINT flags, bool outer) {
  const UINT raised = outer ? BDR_RAISEDOUTER : BDR_RAISEDINNER;
  const UINT sunken = outer ? BDR_SUNKENOUTER : BDR_SUNKENINNER;
  if (!(edge & (raised | sunken))) return {-1, -1};
  if (flags & BF_MONO) {
    int c = outer ? COLOR_WINDOWFRAME : COLOR_WINDOW;
    return {c, c};
  }
  if (flags & BF_FLAT) {
    int c = outer ? COLOR_3DSHADOW : COLOR_3DFACE;
    return {c, c};
  }
  const bool soft = flags & BF_SOFT;
  if (edge & raised) {
    if (outer) return {soft ? COLOR_3DHILIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW};
    return {soft ? COLOR_3DLIGHT : COLOR_3DHILIGHT, COLOR_3DSHADOW};
  }
  // BF_SOFT swaps the top-left colours of the two rings.
  if (outer) return {soft ? COLOR_3DDKSHADOW : COLOR_3DSHADOW, COLOR_3DHILIGHT};
  return {soft ? COLOR_3DSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT};
}

// Draws one ring on the chosen sides of r and returns r shrunk past them.
Rect drawRing(Canvas& c, Rect r, UINT flags, RingColors colors) {
  if (colors.topLeft < 0 || r.empty()) return r;
  Context& ctx = Context::get();
  const uint32_t tl = c.pixel(ctx.sysColor(colors.topLeft));
  const uint32_t br = c.pixel(ctx.sysColor(colors.bottomRight));
  // Each side leaves out the pixels a side drawn after it takes, so no
  // pixel is set twice: drawn again over itself, a ring finds every pixel
  // as it is. A one-pixel ring's top or left side lies wholly under the
  // opposite side.
  const bool top = flags & BF_TOP, left = flags & BF_LEFT;
  const bool bottom = flags & BF_BOTTOM, right = flags & BF_RIGHT;
  const int sideEnd = bottom ? r.bottom - 1 : r.bottom;
  if (top && !(bottom && r.height() == 1))
    c.fill({r.left, r.top, right ? r.right - 1 : r.right, r.top + 1}, tl);
  if (left && !(right && r.width() == 1))
    c.fill({r.left, top ? r.top + 1 : r.top, r.left + 1, sideEnd}, tl);
  if (bottom) c.fill({r.left, r.bottom - 1, r.right, r.bottom}, br);
  if (right) c.fill({r.right - 1, r.top, r.right, sideEnd}, br);
  if (flags & BF_TOP) ++r.top;
  if (flags & BF_LEFT) ++r.left;
  if (flags & BF_BOTTOM) --r.bottom;
  if (flags & BF_RIGHT) --r.right;
  return r;
}
}  // namespace

BOOL WINAPI DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc || !qrc) return FALSE;
  Canvas c;
  if (!dc->open(c)) return FALSE;
  Rect r = c.toSurface(rectOf(*qrc));
  const RingColors outer = ringColors(edge, grfFlags, true);
  const RingColors inner = ringColors(edge, grfFlags, false);
  r = drawRing(c, r, grfFlags, outer);
  r = drawRing(c, r, grfFlags, inner);
  if ((grfFlags & BF_MIDDLE) && !r.empty()) {
    int face = (grfFlags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE;
    c.fill(r, c.pixel(Context::get().sysColor(face)));
  }
  if (grfFlags & BF_ADJUST) {
    Rect logical = r.offset(-c.offset.x, -c.offset.y);
    *qrc = RECT{logical.left, logical.top, logical.right, logical.bottom};
  }
  return TRUE;
}
