// LoadIconA, LoadCursorA, LoadImageA and the icon handles' own calls.
#include "gdi/gdi_objects.h"
#include "gdi/objects.h"
#include "kernel/handles.h"
#include "kernel/last_error.h"
#include "res/icon_loader.h"
#include "res/image_decode.h"
#include "res/resource_directory.h"
#include "winapi.h"

using tw::kernel::fail;

TW_API HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName) {
  return tw::res::loadIcon(hInstance, lpIconName, false, tw::res::kStandardIconSize,
                           tw::res::kStandardIconSize, true);
}

TW_API HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName) {
  return tw::res::loadIcon(hInstance, lpCursorName, true, tw::res::kStandardIconSize,
                           tw::res::kStandardIconSize, true);
}

TW_API HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad) {
  if (fuLoad & 0x0010 /* LR_LOADFROMFILE */) return fail(ERROR_NOT_SUPPORTED, HANDLE{});
  if (cx < 0 || cy < 0) return fail(ERROR_INVALID_PARAMETER, HANDLE{});
  switch (type) {
    case IMAGE_BITMAP:
      return LoadBitmapA(hInst, name);
    case IMAGE_ICON:
    case IMAGE_CURSOR: {
      if (fuLoad & LR_DEFAULTSIZE) {
        if (!cx) cx = tw::res::kStandardIconSize;
        if (!cy) cy = tw::res::kStandardIconSize;
      }
      // One given dimension alone stands for a square.
      if (cx && !cy) cy = cx;
      if (cy && !cx) cx = cy;
      // An icon is a colour and a mask bitmap of that size.
      if (!tw::gdi::bitmapFits(cx, cy)) return fail(ERROR_NOT_ENOUGH_MEMORY, HANDLE{});
      return tw::res::loadIcon(hInst, name, type == IMAGE_CURSOR, cx, cy, (fuLoad & LR_SHARED) != 0);
    }
  }
  return fail(ERROR_INVALID_PARAMETER, HANDLE{});
}

TW_API BOOL WINAPI DestroyIcon(HICON hIcon) {
  tw::HandleTable& table = tw::handles();
  if (table.kindOf(hIcon) != tw::HandleKind::Icon) return fail(ERROR_INVALID_HANDLE, FALSE);
  // A shared icon belongs to its module and outlives every DestroyIcon.
  if (table.isPermanent(hIcon)) return TRUE;
  return table.erase(hIcon) ? TRUE : fail(ERROR_INVALID_HANDLE, FALSE);
}

TW_API BOOL WINAPI DestroyCursor(HCURSOR hCursor) { return DestroyIcon(hCursor); }

namespace {

// The pixels of a mask or colour bitmap; a monochrome bitmap reads 0 or
// 0xFFFFFF.
const tw::Surface* surfaceOf(HBITMAP bitmap) { return bitmap ? tw::gdi::bitmapSurface(bitmap) : nullptr; }

}  // namespace

TW_API HICON WINAPI CreateIconIndirect(PICONINFO info) {
  if (!info) return fail(ERROR_INVALID_PARAMETER, HICON{});
  const tw::Surface* mask = surfaceOf(info->hbmMask);
  if (!mask) return fail(ERROR_INVALID_PARAMETER, HICON{});
  tw::Surface maskCopy = *mask;  // the next GDI call may move what the pointer shows
  const tw::Surface* colour = surfaceOf(info->hbmColor);
  tw::IconImage image;
  image.isCursor = !info->fIcon;
  image.width = maskCopy.width();
  if (colour) {
    image.height = maskCopy.height();
    if (colour->width() != image.width || colour->height() != image.height)
      return fail(ERROR_INVALID_PARAMETER, HICON{});
    image.xorColor.assign(colour->data(), colour->data() + size_t(image.width) * image.height);
  } else {
    // A monochrome icon: the AND mask above the XOR image in one bitmap.
    if (maskCopy.height() % 2) return fail(ERROR_INVALID_PARAMETER, HICON{});
    image.height = maskCopy.height() / 2;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        image.xorColor.push_back(maskCopy.pixel(x, y + image.height) & 0xFFFFFF ? 0xFFFFFF : 0);
  }
  if (image.width <= 0 || image.height <= 0) return fail(ERROR_INVALID_PARAMETER, HICON{});
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) image.andMask.push_back((maskCopy.pixel(x, y) & 0xFFFFFF) ? 1 : 0);
  image.hotspot = info->fIcon ? tw::Point{image.width / 2, image.height / 2}
                              : tw::Point{static_cast<int>(info->xHotspot), static_cast<int>(info->yHotspot)};
  HICON icon = tw::gdi::createIcon(std::move(image), false);
  return icon ? icon : fail(ERROR_NOT_ENOUGH_MEMORY, HICON{});
}

TW_API BOOL WINAPI GetIconInfo(HICON hIcon, PICONINFO info) {
  if (!info) return fail(ERROR_INVALID_PARAMETER, FALSE);
  const tw::IconImage* image = tw::gdi::iconImage(hIcon);
  if (!image) return fail(ERROR_INVALID_HANDLE, FALSE);
  tw::Surface mask(image->width, image->height), colour(image->width, image->height);
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) {
      size_t i = size_t(y) * image->width + x;
      mask.setPixel(x, y, image->andMask[i] ? 0xFFFFFF : 0);
      colour.setPixel(x, y, image->xorColor[i]);
    }
  info->fIcon = image->isCursor ? FALSE : TRUE;
  info->xHotspot = static_cast<DWORD>(image->hotspot.x);
  info->yHotspot = static_cast<DWORD>(image->hotspot.y);
  info->hbmMask = tw::gdi::createBitmap(std::move(mask));
  info->hbmColor = tw::gdi::createBitmap(std::move(colour));
  return info->hbmMask && info->hbmColor ? TRUE : fail(ERROR_NOT_ENOUGH_MEMORY, FALSE);
}
