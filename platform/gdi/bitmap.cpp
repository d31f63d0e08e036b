// Device-dependent bitmaps: CreateCompatibleBitmap, CreateBitmap, and the
// layer's own ways in and out of a bitmap's pixels.
#include <memory>
#include <new>

#include "gdi/context.h"
#include "gdi/dc.h"
#include "gdi/gdi_objects.h"
#include "gdi/objects.h"

namespace tw::gdi {

namespace {
bool validSize(int cx, int cy) {
  if (cx < 0 || cy < 0) {
    fail(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!bitmapFits(cx, cy)) {
    fail(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  return true;
}

// A bitmap's pixels, or null with ERROR_NOT_ENOUGH_MEMORY when the system
// has not that much to give: a Win32 call fails, it never throws.
std::unique_ptr<BitmapObject> newBitmap(int cx, int cy, int bits) {
  try {
    return std::make_unique<BitmapObject>(cx, cy, bits);
  } catch (const std::bad_alloc&) {
    fail(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

HBITMAP insertBitmap(std::unique_ptr<BitmapObject> b) {
  if (!b) return nullptr;
  auto h = static_cast<HBITMAP>(handles().insert(HandleKind::Bitmap, std::move(b)));
  if (!h) fail(ERROR_NOT_ENOUGH_MEMORY);
  return h;
}
}  // namespace

const Surface* bitmapSurface(HBITMAP bitmap) {
  BitmapObject* b = bitmapOf(bitmap);
  return b ? &b->surface() : nullptr;
}

HBITMAP createBitmap(Surface pixels) {
  Context::get();
  auto b = newBitmap(pixels.width(), pixels.height(), 32);
  if (!b) return nullptr;
  b->surface() = std::move(pixels);
  return insertBitmap(std::move(b));
}

}  // namespace tw::gdi

using namespace tw;
using namespace tw::gdi;

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc || !validSize(cx, cy)) return nullptr;
  // An empty request gets the 1x1 monochrome stock bitmap, as in Win32.
  if (cx == 0 || cy == 0) return Context::get().defaultBitmap();
  // Compatible with what the DC holds: a memory DC with its default (or any
  // monochrome) bitmap makes monochrome bitmaps; everything else the
  // screen's colour format.
  int bits = dc->mono() ? 1 : 32;
  return insertBitmap(newBitmap(cx, cy, bits));
}

HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount,
                            const void* lpBits) {
  if (!validSize(nWidth, nHeight)) return nullptr;
  UINT bits = nPlanes * nBitCount;
  if (nPlanes == 0 || bits > 32) {
    fail(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Context& ctx = Context::get();
  if (nWidth == 0 || nHeight == 0) return ctx.defaultBitmap();
  const bool mono = bits == 1;
  auto b = newBitmap(nWidth, nHeight, mono ? 1 : 32);
  if (!b) return nullptr;
  if (lpBits) {
    // Device-dependent rows: top-down, each padded to a 16-bit boundary.
    const auto* src = static_cast<const uint8_t*>(lpBits);
    const int stride = ((nWidth * static_cast<int>(bits) + 15) / 16) * 2;
    Surface& s = b->surface();
    for (int y = 0; y < nHeight; ++y) {
      const uint8_t* row = src + static_cast<size_t>(y) * stride;
      uint32_t* out = s.row(y);
      for (int x = 0; x < nWidth; ++x) {
        switch (bits) {
          case 1: out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFF : 0; break;
          case 24: out[x] = (uint32_t{row[3 * x + 2]} << 16) | (row[3 * x + 1] << 8) | row[3 * x]; break;
          case 32: out[x] = (uint32_t{row[4 * x + 2]} << 16) | (row[4 * x + 1] << 8) | row[4 * x]; break;
          default: out[x] = 0; break;
        }
      }
    }
  }
  return insertBitmap(std::move(b));
}
