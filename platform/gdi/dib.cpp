// DIB sections and the conversion of bitmaps to and from DIB bits:
// CreateDIBSection, GetDIBits, SetDIBits.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "gdi/context.h"
#include "gdi/dc.h"
#include "gdi/dib_format.h"
#include "gdi/dib_section.h"
#include "gdi/objects.h"

using namespace tw;
using namespace tw::gdi;

HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits,
                                HANDLE hSection, DWORD offset) {
  if (ppvBits) *ppvBits = nullptr;
  if (hdc && !dcOf(hdc)) return nullptr;
  std::optional<DibFormat> f = DibFormat::fromInfo(pbmi, usage);
  // File-mapped sections are not supported: the bits are always ours.
  if (!f || hSection || !bitmapFits(f->width, f->height)) {
    fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  (void)offset;
  Context::get();
  std::unique_ptr<BitmapObject> b;
  uint8_t* bits = nullptr;
  try {
    auto dib = std::make_unique<DibSection>(*f);
    bits = dib->bits();
    b = std::make_unique<BitmapObject>(f->width, f->height, f->bitCount);
    b->attachDib(std::move(dib));
  } catch (const std::bad_alloc&) {
    // Memory the system has not to give fails the call, as in Win32.
    fail(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto h = static_cast<HBITMAP>(handles().insert(HandleKind::Bitmap, std::move(b)));
  if (!h) {
    fail(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (ppvBits) *ppvBits = bits;
  return h;
}

namespace {
// The colour table GetDIBits writes for a bitmap at bitCount <= 8: a DIB
// section's own table when the depths agree, else our standard one.
std::vector<RGBQUAD> tableFor(BitmapObject& b, int bitCount) {
  if (DibSection* d = b.dib(); d && d->format().bitCount == bitCount) return d->format().colors;
  return standardTable(bitCount);
}

int bitmapDepth(BitmapObject& b) { return b.bitsPixel(); }

struct ScanMap {
  DibFormat format;
  // Picture row (0 = top) of scan line s.
  int pictureRow(int s) const { return format.topDown ? s : format.height - 1 - s; }
};
}  // namespace

int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits,
                     LPBITMAPINFO lpbmi, UINT usage) {
  if (!dcOf(hdc)) return 0;
  BitmapObject* b = bitmapOf(hbm);
  if (!b) return 0;
  if (!lpbmi || lpbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
    fail(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BITMAPINFOHEADER& h = lpbmi->bmiHeader;

  if (!lpvBits && h.biBitCount == 0) {
    // Only describe the bitmap.
    h.biWidth = b->width();
    h.biHeight = b->height();
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bitmapDepth(*b));
    h.biCompression = BI_RGB;
    DibFormat f;
    f.width = b->width();
    f.height = b->height();
    f.bitCount = h.biBitCount;
    h.biSizeImage = static_cast<DWORD>(f.imageSize());
    h.biClrUsed = 0;
    h.biClrImportant = 0;
    return b->height() > 0 ? b->height() : 1;
  }

  // The depth asked for; the table is ours to write, so give the header a
  // full table before reading it as a format.
  DWORD clrUsed = h.biClrUsed;
  h.biClrUsed = 0;
  std::optional<DibFormat> f = DibFormat::fromInfo(lpbmi, usage);
  h.biClrUsed = clrUsed;
  if (!f) {
    fail(ERROR_INVALID_PARAMETER);
    return 0;
  }
  h.biSizeImage = static_cast<DWORD>(f->imageSize());
  std::vector<RGBQUAD> table;
  if (f->bitCount <= 8) {
    table = tableFor(*b, f->bitCount);
    std::memcpy(lpbmi->bmiColors, table.data(), table.size() * sizeof(RGBQUAD));
    f->colors = table;
  }
  if (!lpvBits) return f->height;

  ScanMap map{*f};
  if (start >= static_cast<UINT>(f->height)) return 0;
  int lines = static_cast<int>(std::min<UINT>(cLines, static_cast<UINT>(f->height) - start));
  const Surface& s = b->surface();
  const int stride = f->stride();
  std::vector<uint32_t> row(static_cast<size_t>(f->width));
  NearestColor nearest(f->colors);
  auto* out = static_cast<uint8_t*>(lpvBits);
  for (int k = 0; k < lines; ++k) {
    int y = map.pictureRow(static_cast<int>(start) + k);
    std::fill(row.begin(), row.end(), 0u);
    if (y >= 0 && y < s.height()) {
      int n = std::min(f->width, s.width());
      std::copy(s.row(y), s.row(y) + n, row.begin());
    }
    uint8_t* dst = out + static_cast<size_t>(k) * stride;
    std::memset(dst, 0, static_cast<size_t>(stride));
    encodeRow(*f, dst, 0, f->width, row.data(), &nearest);
  }
  return lines;
}

int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const void* lpBits,
                     const BITMAPINFO* lpbmi, UINT ColorUse) {
  BitmapObject* b = bitmapOf(hbm);
  if (!b) return 0;
  std::optional<DibFormat> f = DibFormat::fromInfo(lpbmi, ColorUse);
  if (!f || !lpBits) {
    fail(ERROR_INVALID_PARAMETER);
    return 0;
  }
  (void)hdc;
  ScanMap map{*f};
  if (start >= static_cast<UINT>(f->height)) return 0;
  int lines = static_cast<int>(std::min<UINT>(cLines, static_cast<UINT>(f->height) - start));
  Surface& s = b->surface();
  const int stride = f->stride();
  const int n = std::min(f->width, s.width());
  std::vector<uint32_t> row(static_cast<size_t>(f->width));
  const auto* in = static_cast<const uint8_t*>(lpBits);
  Rect changed;
  for (int k = 0; k < lines; ++k) {
    int y = map.pictureRow(static_cast<int>(start) + k);
    if (y < 0 || y >= s.height()) continue;
    decodeRow(*f, in + static_cast<size_t>(k) * stride, 0, f->width, row.data());
    uint32_t* dst = s.row(y);
    for (int x = 0; x < n; ++x) dst[x] = b->mono() ? monoPixel(row[x]) : row[x];
    changed = changed.unite(Rect{0, y, n, y + 1});
  }
  b->commit(changed);
  return lines;
}
