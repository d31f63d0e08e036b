// The cursor shown and the pointer's position.
#include "gdi/gdi_objects.h"
#include "user/user_internal.h"

namespace tw::user {

HCURSOR arrowCursor() {
  HCURSOR& arrow = ctx().arrow;
  if (!handles().lookup(arrow, HandleKind::Icon)) arrow = LoadCursorA(nullptr, IDC_ARROW);
  return arrow;
}

namespace {
void show(HCURSOR cursor) {
  display::Backend* b = screen();
  if (!b) return;
  if (!cursor || ctx().cursorShowCount < 0) {
    // No cursor: nothing is drawn over our windows.
    static const IconImage blank{1, 1, true, {0, 0}, {1}, {0}};
    b->setCursor(&blank);
    return;
  }
  b->setCursor(gdi::iconImage(cursor));
}
}  // namespace

}  // namespace tw::user

using namespace tw;
using namespace tw::user;

TW_API HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  auto& c = ctx();
  HCURSOR old = c.cursor;
  if (cursor && handles().kindOf(cursor) != HandleKind::Icon) {
    SetLastError(ERROR_INVALID_CURSOR_HANDLE);
    return old;
  }
  if (cursor == old) return old;
  c.cursor = cursor;
  show(cursor);
  return old;
}

TW_API HCURSOR WINAPI GetCursor(void) { return ctx().cursor; }

TW_API int WINAPI ShowCursor(BOOL visible) {
  auto& c = ctx();
  int before = c.cursorShowCount;
  c.cursorShowCount += visible ? 1 : -1;
  if ((before < 0) != (c.cursorShowCount < 0)) show(c.cursor);
  return c.cursorShowCount;
}

TW_API BOOL WINAPI SetCursorPos(int x, int y) {
  display::Backend* b = screen();
  if (!b) return FALSE;
  // An aware thread places the pointer on a device pixel, an unaware one on
  // a logical pixel (the first device pixel of it).
  Point logical{x, y};
  if (threadIsAware()) {
    display::backend()->warpPointer({x, y});
    logical = scaleLayout().toLogical(Point{x, y});
  } else {
    b->warpPointer(logical);
  }
  // The system reports the move as any other: a WM_MOUSEMOVE follows.
  display::Event e;
  e.type = display::EventType::PointerMove;
  e.x = logical.x;
  e.y = logical.y;
  e.time = GetTickCount();
  ctx().events.push_back(e);
  return TRUE;
}

TW_API BOOL WINAPI GetCursorPos(LPPOINT point) {
  if (!point) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  display::Backend* b = screenForThread();
  Point p = b ? b->pointerPosition() : ctx().pointer;
  *point = {p.x, p.y};
  return TRUE;
}
