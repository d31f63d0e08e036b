// Update regions, WM_PAINT and the window device contexts.
#include <memory>

#include "gdi/dc_factory.h"
#include "user/user_internal.h"
#include "user/window_target.h"

namespace tw::user {
namespace {

bool reachesChildren(Window* w, Children mode) {
  if (mode == Children::All) return true;
  if (mode == Children::None) return false;
  return !(w->style & WS_CLIPCHILDREN);
}

// r (in w's client coordinates) as the child's client coordinates.
Region toChild(const Region& r, Window* child) {
  Region out = r;
  out.offset(-(child->rect.left + child->client.left), -(child->rect.top + child->client.top));
  return out;
}

// What an HRGN holds, read through the public region calls.
Region regionFromHandle(HRGN rgn) {
  Region out;
  RECT box;
  if (GetRgnBox(rgn, &box) == ERROR) return out;
  for (int y = box.top; y < box.bottom; ++y) {
    int x = box.left;
    while (x < box.right) {
      while (x < box.right && !PtInRegion(rgn, x, y)) ++x;
      int start = x;
      while (x < box.right && PtInRegion(rgn, x, y)) ++x;
      if (x > start) out.add({start, y, x, y + 1});
    }
  }
  return out;
}

void validate(Window* w, const Region* r, UINT flags, Children mode) {
  if (r) {
    w->update.subtract(*r);
  } else {
    w->update.clear();
  }
  if (w->update.empty()) w->erase = false;
  if (flags & RDW_NOERASE) w->erase = false;
  if (flags & RDW_NOFRAME) w->frameDirty = false;
  if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
  if (!reachesChildren(w, mode)) return;
  for (HWND c : w->children)
    if (Window* cw = findWindow(c)) {
      if (r) {
        Region cr = toChild(*r, cw);
        validate(cw, &cr, flags, mode);
      } else {
        validate(cw, nullptr, flags, mode);
      }
    }
}

void eraseNow(Window* w) {
  HWND hwnd = w->hwnd;
  if (w->frameDirty) paintFrameNow(w);
  if (!(w = findWindow(hwnd)) || !w->erase || w->update.empty()) return;
  w->erase = false;
  HDC dc = gdi::createTargetDC(std::make_shared<WindowTarget>(hwnd, WindowTarget::Area::Client, w->update));
  if (!dc) return;
  send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  gdi::destroyDC(dc);
}

void forTree(Window* w, Children mode, const std::function<void(Window*)>& fn) {
  HWND hwnd = w->hwnd;
  fn(w);
  if (!(w = findWindow(hwnd)) || !reachesChildren(w, mode)) return;
  std::vector<HWND> kids = w->children;
  for (HWND c : kids)
    if (Window* cw = findWindow(c)) forTree(cw, mode, fn);
}

HWND findPaint(HWND hwnd, HWND filter) {
  Window* w = findWindow(hwnd);
  if (!w || !w->visible || w->destroying) return nullptr;
  if ((!filter || filter == hwnd) && needsPaint(w)) return hwnd;
  for (HWND c : w->children)
    if (HWND p = findPaint(c, filter)) return p;
  return nullptr;
}

}  // namespace

void eraseTreeNow(Window* w) {
  forTree(w, Children::All, [](Window* x) {
    if (reallyVisible(x)) eraseNow(x);
  });
}

bool needsPaint(Window* w) { return !w->update.empty() || w->internalPaint; }

void invalidateClient(Window* w, const Region* clientRegion, bool erase, Children mode) {
  if (!reallyVisible(w)) return;
  Region r = clientRegion ? *clientRegion : Region(w->clientBounds());
  r.intersect(w->clientBounds());
  if (!r.empty()) {
    w->update.unite(r);
    if (erase) w->erase = true;
  }
  if (!reachesChildren(w, mode)) return;
  Region whole = clientRegion ? *clientRegion : Region(w->clientBounds());
  for (HWND c : w->children) {
    Window* cw = findWindow(c);
    if (!cw || !cw->visible) continue;
    Region mine = whole;
    mine.intersect(cw->rect);
    if (mine.empty()) continue;
    if (cw->hasFrame()) cw->frameDirty = true;
    Region cr = toChild(whole, cw);
    invalidateClient(cw, &cr, erase, mode);
  }
}

namespace {

// Whether w's whole client area is due to be painted already, and so is
// every window an invalidation of it reaches (mode), frames included: a
// handler that asks twice for the same repaint finds it all due.
bool wholeTreeDue(Window* w, Children mode) {
  const Rect b = w->clientBounds();
  if (!b.empty() && !(w->update.simple() && w->update.bounds() == b)) return false;
  if (!reachesChildren(w, mode)) return true;
  for (HWND c : w->children) {
    Window* cw = findWindow(c);
    if (!cw || !cw->visible) continue;
    if (cw->hasFrame() && !cw->frameDirty) return false;
    if (!wholeTreeDue(cw, mode)) return false;
  }
  return true;
}

}  // namespace

void invalidateFrame(Window* w) { w->frameDirty = true; }

void paintFrameNow(Window* w) {
  w->frameDirty = false;
  send(w->hwnd, WM_NCPAINT, 1, 0);
}

void updateNow(Window* w, Children mode) {
  forTree(w, mode, [](Window* x) {
    if (!reallyVisible(x)) return;
    HWND h = x->hwnd;
    // The frame first, then the client area, as the call's name lists them.
    if (x->frameDirty) paintFrameNow(x);
    if ((x = findWindow(h)) && needsPaint(x)) {
      send(h, WM_PAINT);
      if ((x = findWindow(h))) x->internalPaint = false;
    }
  });
}

void repaintScreenViews() {
  std::vector<HWND> tops = ctx().topLevels;
  for (HWND t : tops)
    if (Window* w = findWindow(t))
      forTree(w, Children::All, [](Window* x) {
        if (x->showsScreen) invalidateClient(x, nullptr, false, Children::None);
      });
}

HWND findWindowToPaint(HWND filter) {
  for (HWND t : ctx().topLevels) {
    Window* w = findWindow(t);
    if (!w) continue;
    // A frame that alone needs drawing is drawn here, with no WM_PAINT.
    if (w->visible && w->frameDirty && !needsPaint(w)) {
      paintFrameNow(w);
      if (!findWindow(t)) continue;
    }
    if (HWND p = findPaint(t, filter)) return p;
  }
  return nullptr;
}

void markChanged(Window* top, const Rect& r) {
  if (!top) return;
  top->dirty = top->dirty.unite(r.intersect(top->surface.bounds()));
}

void exposeParentArea(Window* child, const Rect& rectInParent) {
  Window* p = findWindow(child->parent);
  if (!p || p->destroying) return;
  Region r(rectInParent);
  invalidateClient(p, &r, true, Children::Auto);
  // The part under the parent's frame, if the child reached there.
  p->frameDirty = true;
}

}  // namespace tw::user

using namespace tw;
using namespace tw::user;

TW_API HDC WINAPI GetDC(HWND hwnd) {
  if (!hwnd) return gdi::createScreenDC();
  if (!checkWindow(hwnd)) return nullptr;
  return gdi::createTargetDC(std::make_shared<WindowTarget>(hwnd, WindowTarget::Area::Client));
}

TW_API HDC WINAPI GetWindowDC(HWND hwnd) {
  if (!hwnd) return gdi::createScreenDC();
  if (!checkWindow(hwnd)) return nullptr;
  return gdi::createTargetDC(std::make_shared<WindowTarget>(hwnd, WindowTarget::Area::Window));
}

TW_API int WINAPI ReleaseDC(HWND, HDC hdc) {
  if (!gdi::isTargetDC(hdc)) return 0;
  return gdi::destroyDC(hdc) ? 1 : 0;
}

TW_API HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  Window* w = checkWindow(hwnd);
  if (!w) return nullptr;
  if (!ps) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (w->frameDirty) {
    paintFrameNow(w);
    if (!(w = findWindow(hwnd))) return nullptr;
  }
  Region region = w->update;
  bool erase = w->erase;
  w->update.clear();
  w->erase = false;
  w->internalPaint = false;
  *ps = PAINTSTRUCT{};
  Rect box = region.bounds();
  ps->rcPaint = {box.left, box.top, box.right, box.bottom};
  HDC dc = gdi::createTargetDC(std::make_shared<WindowTarget>(hwnd, WindowTarget::Area::Client, region));
  ps->hdc = dc;
  if (!dc) return nullptr;
  if (erase) ps->fErase = send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

TW_API BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  if (ps->hdc) gdi::destroyDC(ps->hdc);
  return TRUE;
}

TW_API BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  UINT flags = RDW_INVALIDATE | (erase ? RDW_ERASE : 0);
  return RedrawWindow(hwnd, rect, nullptr, flags);
}

TW_API BOOL WINAPI InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  UINT flags = RDW_INVALIDATE | (erase ? RDW_ERASE : 0);
  return RedrawWindow(hwnd, nullptr, rgn, flags);
}

TW_API BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect) {
  return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

TW_API BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
  Window* w = checkWindow(hwnd);
  if (!w) return FALSE;
  Rect b = w->update.bounds();
  if (rect) *rect = {b.left, b.top, b.right, b.bottom};
  // Erasing now, as asked, leaves the region to paint.
  if (erase && w->erase && !w->update.empty()) eraseNow(w);
  return !b.empty();
}

TW_API BOOL WINAPI RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags) {
  if (!hwnd) return TRUE;  // the desktop: nothing of ours to do
  Window* w = checkWindow(hwnd);
  if (!w) return FALSE;
  Children mode = (flags & RDW_ALLCHILDREN) ? Children::All
                  : (flags & RDW_NOCHILDREN) ? Children::None
                                             : Children::Auto;
  std::optional<Region> region;
  if (rgn) {
    if (handles().kindOf(rgn) != HandleKind::Region) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    region = regionFromHandle(rgn);
  } else if (rect) {
    region = Region(Rect{rect->left, rect->top, rect->right, rect->bottom});
  }
  const Region* r = region ? &*region : nullptr;

  if (flags & RDW_INVALIDATE) {
    // Invalidating what is all due already, without erasing, changes nothing.
    if (r || (flags & RDW_ERASE) || !reallyVisible(w) || !wholeTreeDue(w, mode))
      invalidateClient(w, r, (flags & RDW_ERASE) != 0, mode);
    if (flags & RDW_FRAME)
      forTree(w, mode == Children::All ? Children::All : Children::None,
              [](Window* x) { if (reallyVisible(x)) x->frameDirty = true; });
  }
  if ((flags & RDW_INTERNALPAINT) && reallyVisible(w)) w->internalPaint = true;
  if (flags & RDW_VALIDATE) validate(w, r, flags, mode);
  if (!(w = findWindow(hwnd))) return TRUE;
  if (flags & RDW_UPDATENOW) {
    updateNow(w, mode);
  } else if (flags & RDW_ERASENOW) {
    forTree(w, mode, [](Window* x) { eraseNow(x); });
  }
  return TRUE;
}

TW_API BOOL WINAPI UpdateWindow(HWND hwnd) {
  Window* w = checkWindow(hwnd);
  if (!w) return FALSE;
  updateNow(w, Children::All);
  return TRUE;
}
