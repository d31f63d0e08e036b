// Activation and the keyboard focus.
#include "user/user_internal.h"

namespace tw::user {

void activate(HWND hwnd, bool byClick) {
  auto& c = ctx();
  Window* w = findWindow(hwnd);
  if (!w || w->isChild() || w->noActivate || w->destroying) return;
  if (hwnd == c.active) {
    raiseTopLevel(w);
    return;
  }
  HWND old = c.active;
  if (Window* o = findWindow(old)) {
    send(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(hwnd));
    if ((o = findWindow(old)))
      send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, o->minimized), reinterpret_cast<LPARAM>(hwnd));
  }
  if (!(w = findWindow(hwnd)) || w->destroying) return;
  c.active = hwnd;
  raiseTopLevel(w);
  if (w->backendId && screen()) screen()->focusWindow(w->backendId);
  send(hwnd, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(old));
  if (!(w = findWindow(hwnd))) return;
  send(hwnd, WM_ACTIVATE, MAKEWPARAM(byClick ? WA_CLICKACTIVE : WA_ACTIVE, w->minimized),
       reinterpret_cast<LPARAM>(old));
  // A focus the new window did not take over leaves the old one.
  if (c.focus && c.active == hwnd && !isDescendant(hwnd, c.focus)) SetFocus(nullptr);
}

void activateNextAfter(HWND leaving) {
  auto& c = ctx();
  Window* l = findWindow(leaving);
  HWND next = nullptr;
  auto usable = [&](HWND h) {
    Window* w = findWindow(h);
    return w && h != leaving && w->visible && !w->minimized && w->enabled() && !w->noActivate &&
           !w->destroying;
  };
  if (l && usable(l->owner)) next = l->owner;
  if (!next)
    for (HWND t : c.topLevels)
      if (usable(t)) {
        next = t;
        break;
      }
  if (next) {
    activate(next, false);
    return;
  }
  // Nothing of ours is left to be active.
  if (c.active == leaving && l) {
    send(leaving, WM_NCACTIVATE, FALSE, 0);
    if ((l = findWindow(leaving)))
      send(leaving, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, l->minimized), 0);
  }
  c.active = nullptr;
  if (c.focus) SetFocus(nullptr);
}

void focusLeavesTree(HWND root) {
  auto& c = ctx();
  if (!c.focus || !isDescendant(root, c.focus)) return;
  Window* r = findWindow(root);
  HWND parent = r && r->isChild() ? r->parent : nullptr;
  Window* p = findWindow(parent);
  SetFocus(p && !p->destroying ? parent : nullptr);
}

}  // namespace tw::user

using namespace tw;
using namespace tw::user;

TW_API HWND WINAPI SetFocus(HWND hwnd) {
  auto& c = ctx();
  HWND old = c.focus;
  if (hwnd) {
    Window* w = checkWindow(hwnd);
    if (!w || w->destroying) return nullptr;
    HWND top = topLevelOf(hwnd);
    if (top != c.active) {
      activate(top, false);
      if (!findWindow(hwnd) || c.active != top) return nullptr;
      old = c.focus;
    }
  }
  if (old == hwnd) return old;
  c.focus = hwnd;
  if (findWindow(old)) send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd && findWindow(hwnd) && c.focus == hwnd)
    send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(findWindow(old) ? old : nullptr), 0);
  return findWindow(old) ? old : nullptr;
}

TW_API HWND WINAPI GetFocus(void) {
  HWND f = ctx().focus;
  return findWindow(f) ? f : nullptr;
}

TW_API HWND WINAPI GetActiveWindow(void) {
  HWND a = ctx().active;
  return findWindow(a) ? a : nullptr;
}

TW_API HWND WINAPI SetActiveWindow(HWND hwnd) {
  HWND old = GetActiveWindow();
  Window* w = checkWindow(hwnd);
  if (!w) return nullptr;
  activate(topLevelOf(hwnd), false);
  return old;
}

TW_API BOOL WINAPI SetForegroundWindow(HWND hwnd) {
  Window* w = checkWindow(hwnd);
  if (!w) return FALSE;
  activate(topLevelOf(hwnd), false);
  return TRUE;
}

TW_API HWND WINAPI GetForegroundWindow(void) { return GetActiveWindow(); }
