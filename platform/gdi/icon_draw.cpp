// Icons: making them for the resource loader and the window manager, and
// DrawIconEx / DrawIcon. Drawing follows Win32: the AND mask goes onto the
// destination first (1 keeps it, 0 clears it to black), then the XOR image
// is combined with what is left. A size other than the icon's own repeats
// or drops pixels, with no smoothing.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "gdi/context.h"
#include "gdi/dc.h"
#include "gdi/gdi_objects.h"
#include "gdi/objects.h"
#include "gdi/paint.h"

namespace tw::gdi {

HICON createIcon(IconImage image, bool shared) {
  Context::get();
  auto h = static_cast<HICON>(
      handles().insert(HandleKind::Icon, std::make_unique<IconObject>(std::move(image)), shared));
  if (!h) fail(ERROR_NOT_ENOUGH_MEMORY);
  return h;
}

HICON createIcon(std::function<IconImage()> decode, bool shared) {
  Context::get();
  auto h = static_cast<HICON>(
      handles().insert(HandleKind::Icon, std::make_unique<IconObject>(std::move(decode)), shared));
  if (!h) fail(ERROR_NOT_ENOUGH_MEMORY);
  return h;
}

const IconImage* iconImage(HICON icon) {
  auto* obj = handles().get<IconObject>(icon, HandleKind::Icon);
  return obj ? &obj->image() : nullptr;
}

}  // namespace tw::gdi

using namespace tw;
using namespace tw::gdi;

BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth,
                       UINT istepIfAniCur, HBRUSH hbrFlickerFreeDraw, UINT diFlags) {
  DeviceContext* dc = dcOf(hdc);
  if (!dc) return FALSE;
  auto* icon = handles().get<IconObject>(hIcon, HandleKind::Icon);
  if (!icon) {
    fail(ERROR_INVALID_CURSOR_HANDLE);
    return FALSE;
  }
  const IconImage& img = icon->image();
  const bool useMask = diFlags & DI_MASK;
  const bool useImage = diFlags & DI_IMAGE;
  if (!useMask && !useImage) {
    fail(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  (void)istepIfAniCur;
  const int w = cxWidth > 0 ? cxWidth : img.width;
  const int h = cyWidth > 0 ? cyWidth : img.height;
  if (img.width <= 0 || img.height <= 0 || w <= 0 || h <= 0) return TRUE;
  if (w > kMaxBitmapSide || h > kMaxBitmapSide) {
    fail(ERROR_INVALID_PARAMETER);
    return FALSE;
  }

  // A flicker-free brush is the background the icon is composed on, in
  // place of what the destination holds.
  bool haveBack = false;
  COLORREF backColor = 0;
  if (hbrFlickerFreeDraw) {
    BrushPaint p = brushColor(hbrFlickerFreeDraw, backColor);
    if (p == BrushPaint::Invalid) return FALSE;
    haveBack = p == BrushPaint::Paint;
  }

  Canvas c;
  if (!dc->open(c)) return FALSE;
  if (!c.surface) return TRUE;
  const uint32_t back = c.pixel(backColor);
  // The source column of each destination column; icons are small, so the
  // map mostly fits on the stack.
  constexpr int kOnStack = 64;
  int colsOnStack[kOnStack];
  std::vector<int> colsOnHeap;
  int* cols = colsOnStack;
  if (w > kOnStack) {
    colsOnHeap.resize(static_cast<size_t>(w));
    cols = colsOnHeap.data();
  }
  // floor(i * width / w), stepped: a division per column costs more than
  // drawing the pixel.
  auto mapColumns = [&] {
    for (int i = 0, q = 0, rem = 0; i < w; ++i) {
      cols[i] = q;
      for (rem += img.width; rem >= w; rem -= w) ++q;
    }
  };
  const bool hasMask = img.andMask.size() == static_cast<size_t>(img.width) * img.height;
  const bool hasColor = img.xorColor.size() == static_cast<size_t>(img.width) * img.height;
  // The usual case (both parts, over the destination, in colour, at an
  // icon's size) has a loop of its own over the icon kept at that size.
  constexpr long long kDrawnPixels = 256 * 256;
  const bool plain = useMask && useImage && !haveBack && hasMask && hasColor && !c.mono &&
                     static_cast<long long>(w) * h <= kDrawnPixels;

  // The icon kept at this size needs no map.
  if (!plain || icon->drawnWidth != w || icon->drawnHeight != h) mapColumns();
  if (plain) icon->drawAt(w, h, cols);
  const Rect target = c.toSurface(Rect::fromSize(xLeft, yTop, w, h));
  c.eachClipped(target, [&](const Rect& part) {
    // The source row floor((py - top) * height / h), one division per part
    // and then stepped.
    const long long start = static_cast<long long>(part.top - target.top) * img.height;
    int sy = static_cast<int>(start / h), syRem = static_cast<int>(start % h);
    auto nextRow = [&] {
      if (plain) return;
      for (syRem += img.height; syRem >= h; syRem -= h) ++sy;
    };
    // The rows that differ, so an icon drawn again over itself reports
    // nothing (the other combinations report the whole part).
    int first = part.bottom, last = part.top - 1;
    for (int py = part.top; py < part.bottom; ++py, nextRow()) {
      const size_t base = static_cast<size_t>(sy) * img.width;
      uint32_t* row = c.surface->row(py);
      if (plain) {
        // The icon as drawn at this size, read straight, four pixels at a
        // time.
        const size_t at = static_cast<size_t>(py - target.top) * w + (part.left - target.left);
        const uint32_t* keep = icon->drawnKeep.data() + at - part.left;
        const uint32_t* ink = icon->drawnInk.data() + at - part.left;
        uint32_t diff = 0;
        int px = part.left;
        typedef uint32_t Four __attribute__((vector_size(16)));
        Four differ = {};
        for (; px + 4 <= part.right; px += 4) {
          Four d, k, i, old;
          std::memcpy(&old, row + px, sizeof old);
          std::memcpy(&k, keep + px, sizeof k);
          std::memcpy(&i, ink + px, sizeof i);
          d = (old & k) ^ i;
          differ |= d ^ old;
          std::memcpy(row + px, &d, sizeof d);
        }
        uint64_t halves[2];
        std::memcpy(halves, &differ, sizeof halves);
        diff = (halves[0] | halves[1]) != 0;
        for (; px < part.right; ++px) {
          // Without a branch: masks follow the picture, not a pattern a
          // predictor could learn.
          const uint32_t d = (row[px] & keep[px]) ^ ink[px];
          diff |= d ^ row[px];
          row[px] = d;
        }
        if (diff) {
          first = std::min(first, py);
          last = py;
        }
        continue;
      }
      first = part.top;
      last = part.bottom - 1;
      for (int px = part.left; px < part.right; ++px) {
        const size_t i = base + cols[px - target.left];
        const uint8_t m = hasMask ? img.andMask[i] : 0;
        uint32_t color = hasColor ? img.xorColor[i] & 0xFFFFFF : 0;
        if (c.mono) color = monoPixel(color);
        uint32_t d = haveBack ? back : row[px];
        if (useMask && useImage) d = (m ? d : 0) ^ color;
        else if (useMask) d = m ? d : 0;
        else d = color;
        row[px] = d;
      }
    }
    return Rect{part.left, first, part.right, last + 1};
  });
  return TRUE;
}

BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon) {
  return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL);
}
