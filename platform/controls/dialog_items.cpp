// The dialog item helpers and the dialog units.
#include <cstdio>
#include <cstdlib>

#include "controls/control_util.h"
#include "controls/dialog.h"

using namespace tw::controls;

TW_API BOOL WINAPI SetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item ? SetWindowTextA(item, lpString) : FALSE;
}

TW_API UINT WINAPI GetDlgItemTextA(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  if (!item) {
    if (lpString && cchMax > 0) lpString[0] = '\0';
    return 0;
  }
  return static_cast<UINT>(GetWindowTextA(item, lpString, cchMax));
}

TW_API BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
  char text[16];
  if (bSigned) std::snprintf(text, sizeof text, "%d", static_cast<int>(uValue));
  else std::snprintf(text, sizeof text, "%u", uValue);
  return SetDlgItemTextA(hDlg, nIDDlgItem, text);
}

TW_API UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
  char text[64];
  if (lpTranslated) *lpTranslated = FALSE;
  if (!GetDlgItemTextA(hDlg, nIDDlgItem, text, sizeof text)) return 0;
  const char* p = text;
  while (*p == ' ') ++p;
  char* end = nullptr;
  long long v = bSigned ? std::strtoll(p, &end, 10) : static_cast<long long>(std::strtoull(p, &end, 10));
  while (end && *end == ' ') ++end;
  if (end == p || (end && *end) || (!bSigned && *p == '-')) return 0;
  if (bSigned ? (v < INT32_MIN || v > INT32_MAX) : (v < 0 || v > static_cast<long long>(UINT32_MAX))) return 0;
  if (lpTranslated) *lpTranslated = TRUE;
  return static_cast<UINT>(v);
}

TW_API LRESULT WINAPI SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item ? SendMessageA(item, Msg, wParam, lParam) : 0;
}

TW_API LONG WINAPI GetDialogBaseUnits(void) {
  SIZE units = dialogBaseUnitsOf(nullptr);
  return MAKELONG(units.cx, units.cy);
}

TW_API BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect) {
  Dialog* d = findDialog(hDlg);
  if (!d || !lpRect) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  SIZE base = d->baseUnits();
  lpRect->left = mulDiv(lpRect->left, base.cx, 4);
  lpRect->right = mulDiv(lpRect->right, base.cx, 4);
  lpRect->top = mulDiv(lpRect->top, base.cy, 8);
  lpRect->bottom = mulDiv(lpRect->bottom, base.cy, 8);
  return TRUE;
}
