// GDI objects as the rest of the layer sees them: the window manager, the
// clipboard and the resource loader make bitmaps and icons from pixels and
// read a bitmap's pixels back.
#pragma once

#include "gdi/icon_image.h"
#include "gdi/surface.h"
#include "winapi.h"

namespace tw::gdi {

// The pixels of a bitmap, 0x00RRGGBB rows top-down; a monochrome bitmap
// holds only 0 and 0xFFFFFF. For a DIB section the bits the program wrote
// are taken in first. Null for a dead or non-bitmap handle. The pointer is
// valid until the next GDI call.
const Surface* bitmapSurface(HBITMAP bitmap);

// A 32-bit colour bitmap made from pixels (what LoadBitmapA and the
// clipboard hand out). Null when the handle table is full.
HBITMAP createBitmap(Surface pixels);

// An icon or cursor. A shared one (LoadIcon, LoadCursor, LR_SHARED) is a
// permanent entry that DestroyIcon cannot remove.
HICON createIcon(IconImage image, bool shared);
// The same, its image made by decode when its pixels are first asked for.
HICON createIcon(std::function<IconImage()> decode, bool shared);

// The decoded image of an icon or cursor, or null.
const IconImage* iconImage(HICON icon);

}  // namespace tw::gdi
