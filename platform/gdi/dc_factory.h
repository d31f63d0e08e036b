// Device contexts that the window manager hands out. GetDC, GetWindowDC and
// BeginPaint wrap a DrawTarget in a DC; ReleaseDC and EndPaint give it back
// with destroyDC. DeleteDC is only for memory DCs, as in Win32.
#pragma once

#include <memory>

#include "gdi/draw_target.h"
#include "winapi.h"

namespace tw::gdi {

// A DC drawing into target, with the defaults of a fresh Win32 DC. Null
// only when the handle table is full.
HDC createTargetDC(std::shared_ptr<DrawTarget> target);

// A DC on the whole screen (GetDC(NULL)). Reads go to the display backend,
// for exactly the pixels asked; writes are accepted and ignored.
HDC createScreenDC();

// Ends a window or screen DC. False for a memory DC or a dead handle.
bool destroyDC(HDC dc);

// Whether dc is a window or screen DC made by this factory.
bool isTargetDC(HDC dc);

}  // namespace tw::gdi
