// The program's clip region of a DC: SelectClipRgn, IntersectClipRect,
// ExcludeClipRect, GetClipBox. The clip is kept in device pixels, so a
// later change of the viewport origin does not move it, as in Win32.
#include "display/backend.h"
#include "gdi/dc.h"
#include "gdi/objects.h"

using namespace tw;
using namespace tw::gdi;

namespace {
// Stands for "no clip of the program's" when a rectangle is cut out of it.
constexpr int kFar = 1 << 24;

Rect deviceRect(DeviceContext& dc, int l, int t, int r, int b) {
  const Point& v = dc.state().viewport;
  return Rect{l, t, r, b}.offset(v.x, v.y);
}
}  // namespace

int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return ERROR;
  if (!hrgn) {
    dc->state().clip.reset();
    return SIMPLEREGION;
  }
  RegionObject* rgn = regionOf(hrgn);
  if (!rgn) return ERROR;
  dc->state().clip = rgn->region;  // a copy: the program may delete its region
  return regionKind(rgn->region);
}

int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return ERROR;
  Rect r = deviceRect(*dc, left, top, right, bottom);
  auto& clip = dc->state().clip;
  if (!clip) clip = Region(r);
  else clip->intersect(r);
  return regionKind(*clip);
}

int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return ERROR;
  Rect r = deviceRect(*dc, left, top, right, bottom);
  auto& clip = dc->state().clip;
  if (!clip) clip = Region(Rect{-kFar, -kFar, kFar, kFar});
  clip->subtract(r);
  return regionKind(*clip);
}

int WINAPI GetClipBox(HDC hdc, LPRECT lprect) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc || !lprect) return ERROR;
  Canvas c;
  if (!dc->open(c)) return ERROR;
  Region area;
  if (c.surface) {
    area = c.clip;
    area.offset(-c.offset.x, -c.offset.y);
  } else {
    // The screen DC: the screen, less what the program's clip leaves out.
    Size s;
    if (display::Backend* b = display::backend()) s = b->screenSize();
    area = Region(Rect{0, 0, s.width, s.height});
    if (dc->state().clip) area.intersect(*dc->state().clip);
    area.offset(-dc->state().viewport.x, -dc->state().viewport.y);
  }
  Rect b = area.bounds();
  *lprect = RECT{b.left, b.top, b.right, b.bottom};
  return regionKind(area);
}
