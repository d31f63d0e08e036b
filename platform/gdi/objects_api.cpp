// SelectObject, DeleteObject, GetStockObject, GetObjectType, GetObjectA.
#include <algorithm>
#include <cstring>

#include "gdi/context.h"
#include "gdi/dc.h"
#include "gdi/dib_section.h"
#include "gdi/objects.h"

using namespace tw;
using namespace tw::gdi;

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return nullptr;
  switch (handles().kindOf(h)) {
    case HandleKind::Region: {
      int kind = SelectClipRgn(hdc, static_cast<HRGN>(h));
      return kind == ERROR ? HGDI_ERROR : reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(kind));
    }
    case HandleKind::Brush:
    case HandleKind::Pen:
    case HandleKind::Font:
    case HandleKind::Bitmap:
      return dc->select(h);
    default:
      fail(ERROR_INVALID_HANDLE);
      return nullptr;
  }
}

HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_BRUSH: return dc->state().brush;
    case OBJ_PEN: return dc->state().pen;
    case OBJ_FONT: return dc->state().font;
    case OBJ_BITMAP: return dc->state().bitmap;
    default: return nullptr;
  }
}

BOOL WINAPI DeleteObject(HGDIOBJ h) {
  const HandleTable::Found found = handles().inspect(h);
  switch (found.kind) {
    case HandleKind::Bitmap:
    case HandleKind::Brush:
    case HandleKind::Pen:
    case HandleKind::Font:
    case HandleKind::Region:
      break;
    default:
      fail(ERROR_INVALID_HANDLE);
      return FALSE;
  }
  // Stock objects and shared bitmaps stay.
  if (found.permanent) return TRUE;
  if (static_cast<GdiObject*>(found.object)->selectCount > 0) return FALSE;
  Context& ctx = Context::get();
  if (found.kind == HandleKind::Region && !ctx.spareRegion) {
    ctx.spareRegion.reset(static_cast<RegionObject*>(handles().release(h).release()));
    return TRUE;
  }
  if (found.kind == HandleKind::Brush && !ctx.spareBrush) {
    ctx.spareBrush.reset(static_cast<BrushObject*>(handles().release(h).release()));
    return TRUE;
  }
  return handles().erase(h) ? TRUE : FALSE;
}

HGDIOBJ WINAPI GetStockObject(int i) { return Context::get().stock(i); }

DWORD WINAPI GetObjectType(HGDIOBJ h) {
  switch (handles().kindOf(h)) {
    case HandleKind::Bitmap: return OBJ_BITMAP;
    case HandleKind::Brush: return OBJ_BRUSH;
    case HandleKind::Pen: return OBJ_PEN;
    case HandleKind::Font: return OBJ_FONT;
    case HandleKind::Region: return OBJ_REGION;
    case HandleKind::DeviceContext: {
      auto* dc = handles().get<DeviceContext>(h, HandleKind::DeviceContext);
      return dc->kind() == DeviceContext::Kind::Memory ? OBJ_MEMDC : OBJ_DC;
    }
    default:
      fail(ERROR_INVALID_HANDLE);
      return 0;
  }
}

namespace {
template <class T>
int copyOut(const T& value, int c, LPVOID pv) {
  if (!pv) return sizeof(T);
  int n = std::min<int>(c, sizeof(T));
  if (n <= 0) return 0;
  std::memcpy(pv, &value, static_cast<size_t>(n));
  return n;
}

BITMAP bitmapInfo(BitmapObject& b) {
  BITMAP bm{};
  bm.bmWidth = b.width();
  bm.bmHeight = b.height();
  bm.bmPlanes = 1;
  bm.bmBitsPixel = static_cast<WORD>(b.bitsPixel());
  if (DibSection* d = b.dib()) {
    bm.bmWidthBytes = d->format().stride();
    bm.bmBits = d->bits();
  } else {
    bm.bmWidthBytes = ((b.width() * b.bitsPixel() + 15) / 16) * 2;
  }
  return bm;
}
}  // namespace

int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv) {
  switch (handles().kindOf(h)) {
    case HandleKind::Bitmap: {
      auto* b = handles().get<BitmapObject>(h, HandleKind::Bitmap);
      BITMAP bm = bitmapInfo(*b);
      if (DibSection* d = b->dib(); d && pv && c >= static_cast<int>(sizeof(DIBSECTION))) {
        DIBSECTION ds{};
        ds.dsBm = bm;
        ds.dsBmih = d->header();
        return copyOut(ds, c, pv);
      }
      if (pv && c < static_cast<int>(sizeof(BITMAP))) return 0;
      return copyOut(bm, c, pv);
    }
    case HandleKind::Brush: {
      auto* b = handles().get<BrushObject>(h, HandleKind::Brush);
      LOGBRUSH lb{};
      lb.lbStyle = b->style == BrushObject::Style::Null ? BS_NULL : BS_SOLID;
      lb.lbColor = b->currentColor();
      return copyOut(lb, c, pv);
    }
    case HandleKind::Pen: {
      auto* p = handles().get<PenObject>(h, HandleKind::Pen);
      LOGPEN lp{};
      lp.lopnStyle = static_cast<UINT>(p->style);
      lp.lopnWidth = {p->width, 0};
      lp.lopnColor = p->color;
      return copyOut(lp, c, pv);
    }
    case HandleKind::Font:
      return copyOut(handles().get<FontObject>(h, HandleKind::Font)->logfont, c, pv);
    default:
      fail(ERROR_INVALID_HANDLE);
      return 0;
  }
}
