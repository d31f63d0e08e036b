// BitBlt, StretchBlt, PatBlt.
#include "gdi/blit.h"
#include "gdi/rop.h"

using namespace tw;
using namespace tw::gdi;

namespace {
// The source DC of a blit, or null when the operation needs none.
bool sourceOf(HDC hdcSrc, DWORD rop, DeviceContext*& src) {
  src = nullptr;
  if (!ropUsesSource(ropCode(rop))) return true;
  src = dcOf(hdcSrc);
  return src != nullptr;
}
}  // namespace

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1,
                   DWORD rop) {
  DeviceContext* dst = dcOf(hdc);
  DeviceContext* src;
  if (!dst || !sourceOf(hdcSrc, rop, src)) return FALSE;
  if (!src) return blit(*dst, x, y, cx, cy, nullptr, 0, 0, 0, 0, rop);
  DcSource source(*src);
  return blit(*dst, x, y, cx, cy, &source, x1, y1, cx, cy, rop);
}

BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc,
                       int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop) {
  DeviceContext* dst = dcOf(hdcDest);
  DeviceContext* src;
  if (!dst || !sourceOf(hdcSrc, rop, src)) return FALSE;
  if (!src) return blit(*dst, xDest, yDest, wDest, hDest, nullptr, 0, 0, 0, 0, rop);
  DcSource source(*src);
  return blit(*dst, xDest, yDest, wDest, hDest, &source, xSrc, ySrc, wSrc, hSrc, rop);
}

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return FALSE;
  // PatBlt takes only operations without a source.
  if (ropUsesSource(ropCode(rop))) {
    fail(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return blit(*dc, x, y, w, h, nullptr, 0, 0, 0, 0, rop);
}
