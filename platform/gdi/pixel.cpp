// GetPixel and SetPixel.
#include "display/backend.h"
#include "gdi/dc.h"

using namespace tw;
using namespace tw::gdi;

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return CLR_INVALID;
  if (dc->kind() == DeviceContext::Kind::Screen) {
    display::Backend* b = display::backend();
    const Point& v = dc->state().viewport;
    int px = x + v.x, py = y + v.y;
    if (!b) return CLR_INVALID;
    Size s = b->screenSize();
    if (px < 0 || py < 0 || px >= s.width || py >= s.height) return CLR_INVALID;
    uint32_t p = 0;
    if (!dc->read(Rect{px, py, px + 1, py + 1}, &p)) return CLR_INVALID;
    return colorrefFromPixel(p);
  }
  Canvas c;
  if (!dc->open(c)) return CLR_INVALID;
  int px = x + c.offset.x, py = y + c.offset.y;
  // Outside the surface, the clip or a window's visible part: no pixel.
  if (!c.clip.contains(px, py)) return CLR_INVALID;
  return colorrefFromPixel(c.surface->pixel(px, py));
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return static_cast<COLORREF>(-1);
  Canvas c;
  if (!dc->open(c)) return static_cast<COLORREF>(-1);
  uint32_t p = c.pixel(color);
  if (!c.surface) return colorrefFromPixel(p);
  int px = x + c.offset.x, py = y + c.offset.y;
  if (!c.clip.contains(px, py)) return static_cast<COLORREF>(-1);
  c.plot(px, py, p);
  return colorrefFromPixel(p);
}
