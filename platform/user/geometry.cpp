// Where windows are: coordinates, moving and sizing, and what lies under a
// point.
#include <algorithm>
#include <new>

#include "user/frame_theme.h"
#include "user/user_internal.h"

namespace tw::user {

Point surfaceOffset(Window* w) {
  Point p;
  while (w && w->isChild()) {
    Window* parent = findWindow(w->parent);
    if (!parent) break;
    p.x += w->rect.left + parent->client.left;
    p.y += w->rect.top + parent->client.top;
    w = parent;
  }
  return p;
}

Point windowOriginOnScreen(Window* w) {
  Window* top = topLevelOf(w);
  Point off = surfaceOffset(w);
  return {top->rect.left + off.x, top->rect.top + off.y};
}

Point clientOriginOnScreen(Window* w) {
  Point o = windowOriginOnScreen(w);
  return {o.x + w->client.left, o.y + w->client.top};
}

Rect screenRect(Window* w) {
  Point o = windowOriginOnScreen(w);
  return Rect::fromSize(o.x, o.y, w->rect.width(), w->rect.height());
}

bool reallyVisible(Window* w) {
  for (; w; w = w->isChild() ? findWindow(w->parent) : nullptr)
    if (!w->visible) return false;
  return true;
}

void raiseTopLevel(Window* w) {
  if (!w || w->isChild()) return;
  auto& order = ctx().topLevels;
  order.erase(std::remove(order.begin(), order.end(), w->hwnd), order.end());
  linkTopLevel(w);
  if (w->backendId && screen()) screen()->raiseWindow(w->backendId);
  // Owned windows stay above their owner.
  std::vector<HWND> owned;
  for (HWND t : order)
    if (Window* o = findWindow(t); o && o->owner == w->hwnd && o->visible) owned.push_back(t);
  for (HWND o : owned) raiseTopLevel(findWindow(o));
}

void recalcClient(Window* w) {
  HWND hwnd = w->hwnd;
  RECT r{w->rect.left, w->rect.top, w->rect.right, w->rect.bottom};
  NCCALCSIZE_PARAMS params{};
  params.rgrc[0] = r;
  send(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&params.rgrc[0]));
  if (!(w = findWindow(hwnd))) return;
  RECT c = params.rgrc[0];
  Rect client{c.left - w->rect.left, c.top - w->rect.top, c.right - w->rect.left,
              c.bottom - w->rect.top};
  client.right = std::max(client.left, std::min(client.right, w->rect.width()));
  client.bottom = std::max(client.top, std::min(client.bottom, w->rect.height()));
  w->client = client;
}

Rect windowRectFrom(int x, int y, int width, int height) {
  auto position = [](int v) { return std::clamp(v, -32768, 32767); };
  auto extent = [](int v) { return std::clamp(v, 0, 32767); };
  return Rect::fromSize(position(x), position(y), extent(width), extent(height));
}

Size trackingLimited(HWND hwnd, Size size) {
  MINMAXINFO mmi{};
  Size s = screen() ? screen()->screenSize() : Size{1024, 768};
  mmi.ptMaxSize = {s.width, s.height};
  mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  return {std::min(size.width, std::max<int>(mmi.ptMaxTrackSize.x, 0)),
          std::min(size.height, std::max<int>(mmi.ptMaxTrackSize.y, 0))};
}

void setWindowRect(Window* w, const Rect& asked, bool repaint) {
  HWND hwnd = w->hwnd;
  Rect requested = windowRectFrom(asked.left, asked.top, asked.width(), asked.height());
  if (!w->isChild() && (requested.width() != w->rect.width() || requested.height() != w->rect.height())) {
    Size s = trackingLimited(hwnd, {requested.width(), requested.height()});
    if (!(w = findWindow(hwnd))) return;
    requested = Rect::fromSize(requested.left, requested.top, s.width, s.height);
  }
  WINDOWPOS pos{hwnd, nullptr, requested.left, requested.top, requested.width(), requested.height(), 0};
  send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  if (!(w = findWindow(hwnd))) return;
  Rect rect = windowRectFrom(pos.x, pos.y, pos.cx, pos.cy);
  Rect old = w->rect;
  // A top-level window keeps its size rather than take a surface larger
  // than the layer makes.
  if (!w->isChild() && !surfaceFits(rect.width(), rect.height()))
    rect = Rect::fromSize(rect.left, rect.top, old.width(), old.height());
  if (rect == old) return;
  bool sized = rect.width() != old.width() || rect.height() != old.height();
  bool visible = reallyVisible(w);
  if (sized && !w->isChild()) {
    // Memory the system has not to give leaves the window as it was.
    try {
      w->surface.resize(rect.width(), rect.height());
    } catch (const std::bad_alloc&) {
      return;
    }
  }
  w->rect = rect;
  if (sized) recalcClient(w);
  if (!(w = findWindow(hwnd))) return;
  if (!w->isChild()) {
    if (w->backendId && screen()) screen()->moveWindow(w->backendId, rect);
    if (sized) {
      invalidateFrame(w);
      invalidateClient(w, nullptr, true, Children::All);
      w->dirty = w->surface.bounds();
    }
  } else if (visible) {
    // The child's pixels live in its top-level's surface: what it left must
    // be drawn by its parent again, and it must draw itself where it is now.
    exposeParentArea(w, old);
    if (repaint || sized) {
      invalidateFrame(w);
      invalidateClient(w, nullptr, true, Children::All);
    }
  }
  if (sized && (w->cls->style & (CS_HREDRAW | CS_VREDRAW))) invalidateClient(w, nullptr, true, Children::None);
  pos.x = rect.left;
  pos.y = rect.top;
  pos.cx = rect.width();
  pos.cy = rect.height();
  pos.flags = (sized ? 0 : SWP_NOSIZE) | (rect.left == old.left && rect.top == old.top ? SWP_NOMOVE : 0);
  send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

namespace {
HWND childAt(Window* w, Point screenPoint, bool skipDisabled) {
  for (HWND c : w->children) {
    Window* cw = findWindow(c);
    if (!cw || !cw->visible) continue;
    if (!screenRect(cw).contains(screenPoint.x, screenPoint.y)) continue;
    if (skipDisabled && !cw->enabled()) return w->hwnd;
    // Only the child's client area holds grandchildren.
    HWND deeper = childAt(cw, screenPoint, skipDisabled);
    return deeper ? deeper : c;
  }
  return nullptr;
}
}  // namespace

HWND windowFromScreenPoint(Point p) {
  for (HWND t : ctx().topLevels) {
    Window* w = findWindow(t);
    if (!w || !w->visible || w->minimized || w->destroying) continue;
    if (!w->rect.contains(p.x, p.y)) continue;
    if (!w->enabled()) return t;
    HWND c = childAt(w, p, true);
    return c ? c : t;
  }
  return nullptr;
}

}  // namespace tw::user

using namespace tw;
using namespace tw::user;

TW_API BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
  Window* w = checkWindow(hwnd);
  if (!w) return FALSE;
  if (!rect) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  *rect = {0, 0, w->client.width(), w->client.height()};
  return TRUE;
}

TW_API BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
  Window* w = checkWindow(hwnd);
  if (!w) return FALSE;
  if (!rect) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  Rect r = screenRect(w);
  Point topLeft = toCallerSpace(w, {r.left, r.top});
  Point bottomRight = toCallerSpace(w, {r.right, r.bottom});
  *rect = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  return TRUE;
}

TW_API BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point) {
  Window* w = checkWindow(hwnd);
  if (!w || !point) return FALSE;
  Point o = clientOriginOnScreen(w);
  Point p = toCallerSpace(w, {o.x + point->x, o.y + point->y});
  *point = {p.x, p.y};
  return TRUE;
}

TW_API BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point) {
  Window* w = checkWindow(hwnd);
  if (!w || !point) return FALSE;
  Point o = clientOriginOnScreen(w);
  Point p = fromCallerSpace(w, {point->x, point->y});
  *point = {p.x - o.x, p.y - o.y};
  return TRUE;
}

TW_API int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  Point a{}, b{};
  if (from) {
    Window* w = checkWindow(from);
    if (!w) return 0;
    a = clientOriginOnScreen(w);
  }
  if (to) {
    Window* w = checkWindow(to);
    if (!w) return 0;
    b = clientOriginOnScreen(w);
  }
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  SetLastError(0);
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

TW_API BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  Window* w = checkWindow(hwnd);
  if (!w) return FALSE;
  setWindowRect(w, windowRectFrom(x, y, width, height), repaint != FALSE);
  return TRUE;
}

TW_API BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy,
                                UINT flags) {
  Window* w = checkWindow(hwnd);
  if (!w) return FALSE;
  if (!(flags & SWP_NOZORDER) && !w->isChild()) {
    if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
    if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
    if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)
      raiseTopLevel(w);
  }
  Rect r = w->rect;
  if (!(flags & SWP_NOMOVE)) r = windowRectFrom(x, y, r.width(), r.height());
  if (!(flags & SWP_NOSIZE)) r = windowRectFrom(r.left, r.top, cx, cy);
  if (flags & SWP_FRAMECHANGED) {
    recalcClient(w);
    if (!(w = findWindow(hwnd))) return TRUE;
    invalidateFrame(w);
  }
  if (r != w->rect) setWindowRect(w, r, !(flags & SWP_NOREDRAW));
  if (!(w = findWindow(hwnd))) return TRUE;
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  return TRUE;
}

TW_API BOOL WINAPI BringWindowToTop(HWND hwnd) {
  Window* w = checkWindow(hwnd);
  if (!w) return FALSE;
  if (!w->isChild()) activate(hwnd, false);
  return TRUE;
}

TW_API BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The frame's thickness does not depend on the size: lay out a large window.
  const Size probe{1000, 1000};
  FrameLayout f = FrameTheme::layout(style, exStyle, menu != FALSE, probe);
  rect->left -= f.client.left;
  rect->top -= f.client.top;
  rect->right += probe.width - f.client.right;
  rect->bottom += probe.height - f.client.bottom;
  return TRUE;
}

TW_API HWND WINAPI WindowFromPoint(POINT point) {
  return windowFromScreenPoint({point.x, point.y});
}

TW_API HWND WINAPI ChildWindowFromPoint(HWND parent, POINT point) {
  Window* w = checkWindow(parent);
  if (!w) return nullptr;
  Point o = clientOriginOnScreen(w);
  Point sp{point.x + o.x, point.y + o.y};
  Rect client = Rect::fromSize(o.x, o.y, w->client.width(), w->client.height());
  if (!client.contains(sp.x, sp.y)) return nullptr;
  for (HWND c : w->children) {
    Window* cw = findWindow(c);
    if (cw && screenRect(cw).contains(sp.x, sp.y)) return c;
  }
  return parent;
}
