// Brushes and the rectangle painting calls of user32: FillRect, FrameRect,
// InvertRect, DrawFocusRect.
#include <memory>

#include "gdi/context.h"
#include "gdi/dc.h"
#include "gdi/objects.h"
#include "gdi/paint.h"

namespace tw::gdi {

BrushPaint brushColor(HBRUSH hbr, COLORREF& color) {
  auto v = reinterpret_cast<uintptr_t>(hbr);
  Context& ctx = Context::get();
  if (v >= 1 && v <= static_cast<uintptr_t>(Context::kSysColors)) {
    color = ctx.sysColor(static_cast<int>(v - 1));
    return BrushPaint::Paint;
  }
  BrushObject* b = brushOf(hbr);
  if (!b) return BrushPaint::Invalid;
  if (b->style == BrushObject::Style::Null) return BrushPaint::Nothing;
  color = b->currentColor();
  return BrushPaint::Paint;
}

void frameRect(Canvas& c, const Rect& r, uint8_t code, uint32_t pattern) {
  if (r.empty()) return;
  c.patternFill({r.left, r.top, r.right, r.top + 1}, code, pattern);
  if (r.height() > 1) c.patternFill({r.left, r.bottom - 1, r.right, r.bottom}, code, pattern);
  if (r.height() > 2) {
    c.patternFill({r.left, r.top + 1, r.left + 1, r.bottom - 1}, code, pattern);
    if (r.width() > 1)
      c.patternFill({r.right - 1, r.top + 1, r.right, r.bottom - 1}, code, pattern);
  }
}

}  // namespace tw::gdi

using namespace tw;
using namespace tw::gdi;

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  std::unique_ptr<BrushObject> brush = std::move(Context::get().spareBrush);
  if (brush) {
    brush->style = BrushObject::Style::Solid;
    brush->color = color;
    brush->sysIndex = -1;
  } else {
    brush = std::make_unique<BrushObject>(BrushObject::Style::Solid, color);
  }
  auto h = static_cast<HBRUSH>(handles().insert(HandleKind::Brush, std::move(brush)));
  if (!h) fail(ERROR_NOT_ENOUGH_MEMORY);
  return h;
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* plbrush) {
  if (!plbrush) {
    fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (plbrush->lbStyle == BS_NULL) return static_cast<HBRUSH>(Context::get().stock(NULL_BRUSH));
  if (plbrush->lbStyle != BS_SOLID) {
    fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateSolidBrush(plbrush->lbColor);
}

int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  DeviceContext* dc = dcOf(hDC);
  if (!dc || !lprc) return 0;
  COLORREF color;
  BrushPaint paint = brushColor(hbr, color);
  if (paint == BrushPaint::Invalid) return 0;
  Canvas c;
  if (!dc->open(c)) return 0;
  if (paint == BrushPaint::Paint) c.fill(c.toSurface(rectOf(*lprc)), c.pixel(color));
  return 1;
}

int WINAPI FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
  DeviceContext* dc = dcOf(hDC);
  if (!dc || !lprc) return 0;
  COLORREF color;
  BrushPaint paint = brushColor(hbr, color);
  if (paint == BrushPaint::Invalid) return 0;
  Canvas c;
  if (!dc->open(c)) return 0;
  if (paint == BrushPaint::Paint) frameRect(c, c.toSurface(rectOf(*lprc)), 0xF0, c.pixel(color));
  return 1;
}

BOOL WINAPI InvertRect(HDC hDC, const RECT* lprc) {
  DeviceContext* dc = dcOf(hDC);
  if (!dc || !lprc) return FALSE;
  Canvas c;
  if (!dc->open(c)) return FALSE;
  c.patternFill(c.toSurface(rectOf(*lprc)), 0x55, 0);
  return TRUE;
}

BOOL WINAPI DrawFocusRect(HDC hDC, const RECT* lprc) {
  DeviceContext* dc = dcOf(hDC);
  if (!dc || !lprc) return FALSE;
  Canvas c;
  if (!dc->open(c)) return FALSE;
  Rect r = c.toSurface(rectOf(*lprc));
  if (r.empty() || !c.surface) return TRUE;
  // Every other pixel of the border is inverted, in a checkerboard fixed to
  // the DC's origin, so drawing the same rectangle again removes it.
  auto dot = [&](int x, int y) {
    int lx = x - c.offset.x, ly = y - c.offset.y;
    if (((lx + ly) & 1) == 0) c.eachClipped({x, y, x + 1, y + 1}, [&](const Rect&) {
        c.surface->setPixel(x, y, ~c.surface->pixel(x, y) & 0xFFFFFF);
      });
  };
  for (int x = r.left; x < r.right; ++x) {
    dot(x, r.top);
    if (r.height() > 1) dot(x, r.bottom - 1);
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    dot(r.left, y);
    if (r.width() > 1) dot(r.right - 1, y);
  }
  return TRUE;
}
