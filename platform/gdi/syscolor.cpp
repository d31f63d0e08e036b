// GetSysColor, GetSysColorBrush, SetSysColors.
#include "gdi/context.h"

using namespace tw::gdi;

DWORD WINAPI GetSysColor(int nIndex) { return Context::get().sysColor(nIndex); }

HBRUSH WINAPI GetSysColorBrush(int nIndex) { return Context::get().sysBrush(nIndex); }

BOOL WINAPI SetSysColors(int cElements, const INT* lpaElements, const COLORREF* lpaRgbValues) {
  if (cElements < 0 || (cElements > 0 && (!lpaElements || !lpaRgbValues))) return FALSE;
  Context& ctx = Context::get();
  for (int i = 0; i < cElements; ++i) ctx.setSysColor(lpaElements[i], lpaRgbValues[i]);
  return TRUE;
}
