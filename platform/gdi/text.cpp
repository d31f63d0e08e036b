// Text output and measurement: TextOutA, ExtTextOutA, GetTextExtentPoint32A,
// GetTextMetricsA, GetTextFaceA.
#include <cstring>

#include "gdi/dc.h"
#include "gdi/objects.h"
#include "gdi/paint.h"
#include "gdi/text_painter.h"

using namespace tw;
using namespace tw::gdi;

namespace {
// The cell's top-left for a reference point under the DC's alignment.
Point alignedOrigin(UINT align, int x, int y, int width, const FontMetrics& m) {
  if ((align & TA_CENTER) == TA_CENTER) x -= width / 2;
  else if (align & TA_RIGHT) x -= width;
  if ((align & TA_BASELINE) == TA_BASELINE) y -= m.ascent;
  else if (align & TA_BOTTOM) y -= m.height;
  return {x, y};
}

BOOL textOut(DeviceContext& dc, int x, int y, UINT options, const RECT* rect, const char* s,
             int n, const INT* dx) {
  Canvas c;
  if (!dc.open(c)) return FALSE;
  DcState& st = dc.state();
  const BitmapFont& face = faceOf(st.font);
  const FontMetrics& m = face.metrics();
  const int width = textWidth(face, s, n, dx);
  const bool updateCp = st.textAlign & TA_UPDATECP;
  if (updateCp) {
    x = st.penPos.x;
    y = st.penPos.y;
  }
  Point o = alignedOrigin(st.textAlign, x, y, width, m);
  // The current position moves along the text as it is written (centred
  // text leaves it where it is).
  if (updateCp && (st.textAlign & TA_CENTER) != TA_CENTER)
    st.penPos.x = (st.textAlign & TA_RIGHT) ? x - width : x + width;
  const uint32_t bk = c.pixel(st.bkColor);
  Rect limit;
  const bool clipped = rect && (options & ETO_CLIPPED);
  if (rect) {
    Rect r = c.toSurface(rectOf(*rect));
    if (options & ETO_OPAQUE) c.fill(r, bk);
    limit = r;
  }
  Rect cellRect = c.toSurface(Rect::fromSize(o.x, o.y, width, m.height));
  Point so{o.x + c.offset.x, o.y + c.offset.y};
  // Text on its background at its own advances, where no coordinate was
  // held at the ends of int, goes as one run of cells.
  if (st.bkMode == OPAQUE && !dx && cellRect == Rect::fromSize(so.x, so.y, width, m.height)) {
    drawOpaqueRun(c, face, so.x, so.y, s, n, width, c.pixel(st.textColor), bk, clipped ? &limit : nullptr);
    return TRUE;
  }
  if (clipped) cellRect = cellRect.intersect(limit);
  if (st.bkMode == OPAQUE) c.fill(cellRect, bk);
  drawGlyphs(c, face, so.x, so.y, s, n, c.pixel(st.textColor), dx, clipped ? &limit : nullptr);
  return TRUE;
}
}  // namespace

BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return FALSE;
  if (c < 0 || (c > 0 && !lpString)) {
    fail(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (c == 0) return TRUE;
  return textOut(*dc, x, y, 0, nullptr, lpString, c, nullptr);
}

BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString,
                        UINT c, const INT* lpDx) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return FALSE;
  if (c > 0 && !lpString) {
    fail(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return textOut(*dc, x, y, options, lprect, lpString ? lpString : "", static_cast<int>(c), lpDx);
}

BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return FALSE;
  if (c < 0 || !psizl || (c > 0 && !lpString)) {
    fail(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const BitmapFont& face = faceOf(dc->state().font);
  psizl->cx = textWidth(face, lpString, c);
  psizl->cy = face.metrics().height;
  return TRUE;
}

BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return FALSE;
  if (!lptm) {
    fail(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const FontMetrics& m = faceOf(dc->state().font).metrics();
  TEXTMETRICA tm{};
  tm.tmHeight = m.height;
  tm.tmAscent = m.ascent;
  tm.tmDescent = m.descent;
  tm.tmInternalLeading = m.internalLeading;
  tm.tmExternalLeading = m.externalLeading;
  tm.tmAveCharWidth = m.aveCharWidth;
  tm.tmMaxCharWidth = m.maxCharWidth;
  tm.tmWeight = m.weight;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x80;
  tm.tmBreakChar = 0x20;
  // The low bit set means a variable-pitch face; a raster face sets no
  // vector or TrueType bit.
  tm.tmPitchAndFamily = FF_SWISS | 0x01;
  tm.tmCharSet = ANSI_CHARSET;
  *lptm = tm;
  return TRUE;
}

int WINAPI GetTextFaceA(HDC hdc, int c, LPSTR lpName) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return 0;
  const char* face = "MS Sans Serif";
  const int len = static_cast<int>(std::strlen(face));
  if (!lpName) return len + 1;
  if (c <= 0) return 0;
  int n = len < c - 1 ? len : c - 1;
  std::memcpy(lpName, face, static_cast<size_t>(n));
  lpName[n] = '\0';
  return n;
}
