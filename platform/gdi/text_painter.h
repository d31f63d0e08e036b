// Putting the bitmap face's glyphs on a canvas.
#pragma once

#include "gdi/canvas.h"
#include "gdi/ui_font.h"
#include "winapi.h"

namespace tw::gdi {

// The face a DC's font draws with: every font request maps to our one face.
const BitmapFont& faceOf(HFONT font);

// Advance of n characters; dx, if given, holds each character's advance.
int textWidth(const BitmapFont& f, const char* s, int n, const INT* dx = nullptr);

// Draws the ink of n characters, the first cell's top-left at surface
// point (x, y), in pixel fg. Only pixels inside limit (surface pixels, if
// given) and the canvas clip are touched.
void drawGlyphs(Canvas& c, const BitmapFont& f, int x, int y, const char* s, int n, uint32_t fg,
                const INT* dx = nullptr, const Rect* limit = nullptr);

// Draws n characters on their background, the first cell's top-left at
// surface point (x, y): the cells filled with pixel bk and the ink in fg,
// as a fill of the cells' box and drawGlyphs over it would, inside limit
// (if given) and the clip. width is textWidth(f, s, n), which the caller
// has. A short run is kept drawn (see Context) and copied from there the
// next time; only rows that differ are changed.
void drawOpaqueRun(Canvas& c, const BitmapFont& f, int x, int y, const char* s, int n, int width,
                   uint32_t fg, uint32_t bk, const Rect* limit = nullptr);

}  // namespace tw::gdi
