// A cursor from two bitmaps by the core CreateCursor request alone.
// XCreatePixmapCursor first offers the bitmaps to the cursor-theme library
// (loaded for the purpose, with the rendering and fixes extensions), which
// reads the resource database and may swap in a themed look; our cursors
// are exact bitmaps, so they skip that detour.
#pragma once

#include "display/x11/xlib.h"

namespace tw::display::x11 {

// The same contract as XCreatePixmapCursor: depth-1 source and mask of one
// size, the hotspot inside; errors arrive through the error handler.
Cursor createBitmapCursor(Display* dpy, Pixmap source, Pixmap mask, const XColor& foreground,
                          const XColor& background, unsigned x, unsigned y);

}  // namespace tw::display::x11
