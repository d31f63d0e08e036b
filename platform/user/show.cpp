// Showing, hiding, minimizing and enabling windows.
#include "user/user_internal.h"

namespace tw::user {
namespace {

void showTopLevel(Window* w, bool activateIt) {
  HWND hwnd = w->hwnd;
  w->visible = true;
  raiseTopLevel(w);
  if (!w->shownOnce) {
    w->shownOnce = true;
    invalidateFrame(w);
    invalidateClient(w, nullptr, true, Children::All);
  }
  w->dirty = w->surface.bounds();
  if (w->backendId && screen()) {
    screen()->showWindow(w->backendId, true);
    ctx().shownUnpresented = true;
  }
  if (activateIt) activate(hwnd, false);
  // As Windows shows a window: its frame and background are drawn at once,
  // its client area is painted by the next WM_PAINT (or UpdateWindow).
  if ((w = findWindow(hwnd))) eraseTreeNow(w);
}

}  // namespace
}  // namespace tw::user

using namespace tw;
using namespace tw::user;

TW_API BOOL WINAPI ShowWindow(HWND hwnd, int cmd) {
  Window* w = checkWindow(hwnd);
  if (!w) return FALSE;
  BOOL was = w->visible ? TRUE : FALSE;
  if (w->destroying && cmd != SW_HIDE) return was;
  bool hide = cmd == SW_HIDE;
  bool minimize = cmd == SW_SHOWMINIMIZED || cmd == SW_MINIMIZE || cmd == SW_SHOWMINNOACTIVE ||
                  cmd == SW_FORCEMINIMIZE;
  bool activateIt = !(cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE || cmd == SW_SHOWMINNOACTIVE ||
                      cmd == SW_MINIMIZE || cmd == SW_FORCEMINIMIZE || hide);
  if (cmd < SW_HIDE || cmd > SW_FORCEMINIMIZE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return was;
  }

  if (hide) {
    if (!w->visible) return FALSE;
    send(hwnd, WM_SHOWWINDOW, FALSE, 0);
    if (!(w = findWindow(hwnd))) return was;
    w->visible = false;
    if (w->isChild()) {
      exposeParentArea(w, w->rect);
      if (isDescendant(hwnd, ctx().focus)) SetFocus(w->parent);
    } else {
      if (w->backendId && screen()) screen()->showWindow(w->backendId, false);
      if (ctx().active == hwnd) activateNextAfter(hwnd);
    }
    return was;
  }

  if (!w->visible) {
    send(hwnd, WM_SHOWWINDOW, TRUE, 0);
    if (!(w = findWindow(hwnd))) return was;
  }
  if (w->isChild()) {
    if (!w->visible) {
      w->visible = true;
      invalidateFrame(w);
      invalidateClient(w, nullptr, true, Children::All);
      if (reallyVisible(w)) eraseTreeNow(w);
    }
    return was;
  }

  bool wasMinimized = w->minimized;
  if (minimize) {
    showTopLevel(w, cmd == SW_SHOWMINIMIZED);
    if (!(w = findWindow(hwnd))) return was;
    w->minimized = true;
    if (w->backendId && screen()) screen()->minimizeWindow(w->backendId);
    if (!wasMinimized) send(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    if ((cmd == SW_MINIMIZE || cmd == SW_FORCEMINIMIZE) && ctx().active == hwnd) activateNextAfter(hwnd);
    return was;
  }
  w->minimized = false;
  if (wasMinimized) {
    invalidateFrame(w);
    invalidateClient(w, nullptr, true, Children::All);
  }
  showTopLevel(w, activateIt);
  if (!(w = findWindow(hwnd))) return was;
  if (wasMinimized)
    send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->client.width(), w->client.height()));
  return was;
}

TW_API BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = checkWindow(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = w->enabled() ? FALSE : TRUE;
  if (enable && !w->enabled()) {
    w->style &= ~WS_DISABLED;
    send(hwnd, WM_ENABLE, TRUE, 0);
  } else if (!enable && w->enabled()) {
    // A disabled window keeps no focus and no capture.
    w->style |= WS_DISABLED;
    if (isDescendant(hwnd, ctx().focus)) SetFocus(nullptr);
    if (ctx().capture == hwnd) ReleaseCapture();
    if (findWindow(hwnd)) send(hwnd, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled;
}

TW_API BOOL WINAPI IsWindowEnabled(HWND hwnd) {
  Window* w = findWindow(hwnd);
  return w && w->enabled();
}
