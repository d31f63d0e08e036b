// Fonts. Every request, whatever its face and size, is served by our one
// bitmap face (the classic 8-point UI font at 96 dpi, height -11); the
// LOGFONT is kept so that GetObject gives back what was asked.
#include <cstring>
#include <memory>

#include "gdi/context.h"
#include "gdi/objects.h"

using namespace tw;
using namespace tw::gdi;

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lplf) {
  if (!lplf) {
    fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Context::get();
  LOGFONTA lf = *lplf;
  lf.lfFaceName[LF_FACESIZE - 1] = '\0';
  auto h = static_cast<HFONT>(handles().insert(HandleKind::Font, std::make_unique<FontObject>(lf)));
  if (!h) fail(ERROR_NOT_ENOUGH_MEMORY);
  return h;
}

HFONT WINAPI CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                         DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                         DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality,
                         DWORD iPitchAndFamily, LPCSTR pszFaceName) {
  LOGFONTA lf{};
  lf.lfHeight = cHeight;
  lf.lfWidth = cWidth;
  lf.lfEscapement = cEscapement;
  lf.lfOrientation = cOrientation;
  lf.lfWeight = cWeight;
  lf.lfItalic = static_cast<BYTE>(bItalic ? 1 : 0);
  lf.lfUnderline = static_cast<BYTE>(bUnderline ? 1 : 0);
  lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut ? 1 : 0);
  lf.lfCharSet = static_cast<BYTE>(iCharSet);
  lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
  lf.lfQuality = static_cast<BYTE>(iQuality);
  lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
  if (pszFaceName) std::strncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}
