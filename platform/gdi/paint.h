// Helpers shared by the brush-based painting calls.
#pragma once

#include "gdi/canvas.h"
#include "winapi.h"

namespace tw::gdi {

enum class BrushPaint { Paint, Nothing, Invalid };

// What hbr paints with: its colour now, or nothing for a null brush.
// (HBRUSH)(COLOR_x + 1) names system colour x, as FillRect and the window
// class's background brush allow. Invalid sets ERROR_INVALID_HANDLE.
BrushPaint brushColor(HBRUSH hbr, COLORREF& color);

// A RECT as a layer rectangle (an inverted one comes out empty).
inline Rect rectOf(const RECT& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

// The 1-pixel border of r: top and bottom rows, left and right columns.
void frameRect(Canvas& c, const Rect& r, uint8_t code, uint32_t pattern);

}  // namespace tw::gdi
