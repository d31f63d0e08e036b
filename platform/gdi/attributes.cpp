// The DC's colour, mode and origin attributes.
#include "gdi/dc.h"

using namespace tw;
using namespace tw::gdi;

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF prev = dc->state().bkColor;
  dc->state().bkColor = color;
  return prev;
}

COLORREF WINAPI GetBkColor(HDC hdc) {
  DeviceContext* dc = dcOf(hdc);
  return dc ? dc->state().bkColor : CLR_INVALID;
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF prev = dc->state().textColor;
  dc->state().textColor = color;
  return prev;
}

COLORREF WINAPI GetTextColor(HDC hdc) {
  DeviceContext* dc = dcOf(hdc);
  return dc ? dc->state().textColor : CLR_INVALID;
}

int WINAPI SetBkMode(HDC hdc, int mode) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return 0;
  if (mode != OPAQUE && mode != TRANSPARENT) {
    fail(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int prev = dc->state().bkMode;
  dc->state().bkMode = mode;
  return prev;
}

int WINAPI GetBkMode(HDC hdc) {
  DeviceContext* dc = dcOf(hdc);
  return dc ? dc->state().bkMode : 0;
}

UINT WINAPI SetTextAlign(HDC hdc, UINT align) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return GDI_ERROR;
  UINT prev = dc->state().textAlign;
  dc->state().textAlign = align;
  return prev;
}

UINT WINAPI GetTextAlign(HDC hdc) {
  DeviceContext* dc = dcOf(hdc);
  return dc ? dc->state().textAlign : GDI_ERROR;
}

int WINAPI SetStretchBltMode(HDC hdc, int mode) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return 0;
  if (mode < BLACKONWHITE || mode > HALFTONE) {
    fail(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int prev = dc->state().stretchMode;
  dc->state().stretchMode = mode;
  return prev;
}

int WINAPI GetStretchBltMode(HDC hdc) {
  DeviceContext* dc = dcOf(hdc);
  return dc ? dc->state().stretchMode : 0;
}

BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return FALSE;
  if (lppt) *lppt = {dc->state().viewport.x, dc->state().viewport.y};
  dc->state().viewport = {x, y};
  return TRUE;
}

BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return FALSE;
  Point& v = dc->state().viewport;
  if (lppt) *lppt = {v.x, v.y};
  v = {v.x + x, v.y + y};
  return TRUE;
}

BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT lppt) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc || !lppt) return FALSE;
  *lppt = {dc->state().viewport.x, dc->state().viewport.y};
  return TRUE;
}
