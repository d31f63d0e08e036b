// Drawing DIB bits straight onto a DC: SetDIBitsToDevice, StretchDIBits.
// The source rectangle's y counts from the picture's bottom row for a
// bottom-up DIB and from its top row for a top-down one, as in Win32.
#include <optional>

#include "gdi/blit.h"
#include "gdi/dib_format.h"
#include "gdi/objects.h"

using namespace tw;
using namespace tw::gdi;

namespace {
// The scan lines [start, start + lines) of the bits as a top-down picture of
// the whole DIB (rows outside them black).
Surface decode(const DibFormat& f, const void* bits, UINT start, UINT lines) {
  Surface s(f.width, f.height, 0);
  const auto* in = static_cast<const uint8_t*>(bits);
  for (UINT k = 0; k < lines; ++k) {
    int scan = static_cast<int>(start + k);
    if (scan >= f.height) break;
    int y = f.topDown ? scan : f.height - 1 - scan;
    decodeRow(f, in + static_cast<size_t>(k) * f.stride(), 0, f.width, s.row(y));
  }
  return s;
}

int sourceTop(const DibFormat& f, int ySrc, int h) {
  return f.topDown ? ySrc : f.height - ySrc - h;
}
}  // namespace

int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc,
                             UINT StartScan, UINT cLines, const void* lpvBits,
                             const BITMAPINFO* lpbmi, UINT ColorUse) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return 0;
  std::optional<DibFormat> f = DibFormat::fromInfo(lpbmi, ColorUse);
  if (!f || !lpvBits) {
    fail(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Surface pic = decode(*f, lpvBits, StartScan, cLines);
  SurfaceSource src(pic);
  const int iw = static_cast<int>(w), ih = static_cast<int>(h);
  if (!blit(*dc, xDest, yDest, iw, ih, &src, xSrc, sourceTop(*f, ySrc, ih), iw, ih, SRCCOPY))
    return 0;
  return static_cast<int>(cLines);
}

int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc,
                         int ySrc, int SrcWidth, int SrcHeight, const void* lpBits,
                         const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return 0;
  std::optional<DibFormat> f = DibFormat::fromInfo(lpbmi, iUsage);
  if (!f || !lpBits) {
    fail(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Surface pic = decode(*f, lpBits, 0, static_cast<UINT>(f->height));
  SurfaceSource src(pic);
  const int top = sourceTop(*f, ySrc, SrcHeight < 0 ? -SrcHeight : SrcHeight);
  if (!blit(*dc, xDest, yDest, DestWidth, DestHeight, &src, xSrc, top, SrcWidth, SrcHeight, rop))
    return 0;
  return f->height;
}
