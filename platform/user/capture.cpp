// The mouse capture: while a window holds it, every pointer message goes to
// that window and the backend grabs the pointer for us.
#include "user/user_internal.h"

namespace tw::user {

void captureLeavesTree(HWND root) {
  if (ctx().capture && isDescendant(root, ctx().capture)) ReleaseCapture();
}

void grabLost() {
  // Another program took the pointer: the capture ends as if it had called
  // SetCapture, with no button release for us.
  HWND old = ctx().capture;
  ctx().capture = nullptr;
  if (findWindow(old)) send(old, WM_CAPTURECHANGED, 0, 0);
}

}  // namespace tw::user

using namespace tw;
using namespace tw::user;

TW_API HWND WINAPI SetCapture(HWND hwnd) {
  auto& c = ctx();
  HWND old = findWindow(c.capture) ? c.capture : nullptr;
  if (!hwnd) return old;
  Window* w = checkWindow(hwnd);
  if (!w) return nullptr;
  if (old == hwnd) return old;
  c.capture = hwnd;
  if (screen()) {
    Window* top = topLevelOf(w);
    if (top && top->backendId) screen()->grabPointer(top->backendId);
  }
  if (old) send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

TW_API BOOL WINAPI ReleaseCapture(void) {
  auto& c = ctx();
  HWND old = c.capture;
  c.capture = nullptr;
  if (old && screen()) screen()->ungrabPointer();
  if (findWindow(old)) send(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

TW_API HWND WINAPI GetCapture(void) {
  HWND h = ctx().capture;
  return findWindow(h) ? h : nullptr;
}
