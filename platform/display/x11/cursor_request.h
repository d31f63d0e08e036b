// A cursor from two bitmaps by the core requests alone. Xlib offers every
// depth-1 pixmap it creates or draws into, and every cursor made from
// pixmaps, to the cursor-theme library (loaded for the purpose, with the
// rendering and fixes extensions), which reads the resource database and
// may swap in a themed look; our cursors are exact bitmaps, so they skip
// that detour.
#pragma once

#include "display/x11/xlib.h"

namespace tw::display::x11 {

// The same contract as XCreatePixmapCursor: depth-1 source and mask of one
// size, the hotspot inside; errors arrive through the error handler.
// A depth-1 pixmap of d's screen holding bits (XBM layout: rows padded to
// whole bytes, least significant bit first), as XCreateBitmapFromData makes
// it; 0 where the server's bitmap layout is one only Xlib converts to.
Pixmap createBitmap(Display* dpy, Drawable d, const unsigned char* bits, unsigned width, unsigned height);

Cursor createBitmapCursor(Display* dpy, Pixmap source, Pixmap mask, const XColor& foreground,
                          const XColor& background, unsigned x, unsigned y);

}  // namespace tw::display::x11
