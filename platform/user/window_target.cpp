#include "user/window_target.h"

#include "user/user_internal.h"

namespace tw::user {

Surface* WindowTarget::surface() {
  Window* w = findWindow(hwnd_);
  if (!w) return nullptr;
  Window* top = topLevelOf(w);
  return top ? &top->surface : nullptr;
}

Point WindowTarget::origin() {
  Window* w = findWindow(hwnd_);
  return w ? origin(w) : Point{};
}

Region WindowTarget::visible() {
  Region r;
  if (Window* w = findWindow(hwnd_)) visible(w, r);
  return r;
}

// One look-up of the window for all three.
Surface* WindowTarget::resolve(Point& origin, Region& visible) {
  Window* w = findWindow(hwnd_);
  if (!w) return nullptr;
  Window* top = topLevelOf(w);
  if (!top) return nullptr;
  // A top-level window whose children do not cut its clip has a visible
  // part that follows from its own fields alone: kept while they stay.
  const bool alone = w == top && !(area_ == Area::Client && (w->style & WS_CLIPCHILDREN));
  if (alone && kept_ && keptRect_ == w->rect && keptClient_ == w->client &&
      keptStyle_ == w->style && keptVisible_ == w->visible) {
    origin = keptOrigin_;
    visible = keptRegion_;
    return &top->surface;
  }
  origin = this->origin(w);
  visible.clear();
  this->visible(w, visible);
  kept_ = alone;
  if (alone) {
    keptRect_ = w->rect;
    keptClient_ = w->client;
    keptStyle_ = w->style;
    keptVisible_ = w->visible;
    keptOrigin_ = origin;
    keptRegion_ = visible;
  }
  return &top->surface;
}

Point WindowTarget::origin(Window* w) {
  Point p = surfaceOffset(w);
  if (area_ == Area::Client) {
    p.x += w->client.left;
    p.y += w->client.top;
  }
  return p;
}

void WindowTarget::visible(Window* w, Region& r) {
  if (!reallyVisible(w)) return;
  Point off = surfaceOffset(w);
  Rect clientInSurface = w->client.offset(off.x, off.y);
  Rect area = area_ == Area::Client ? clientInSurface
                                    : Rect::fromSize(off.x, off.y, w->rect.width(), w->rect.height());
  // Inside every ancestor's client area.
  for (Window* a = w; a->isChild();) {
    Window* p = findWindow(a->parent);
    if (!p) break;
    Point po = surfaceOffset(p);
    area = area.intersect(p->client.offset(po.x, po.y));
    a = p;
  }
  r.add(area);
  if (area_ == Area::Client && (w->style & WS_CLIPCHILDREN)) {
    for (HWND c : w->children)
      if (Window* cw = findWindow(c); cw && cw->visible) {
        Point co = surfaceOffset(cw);
        r.subtract(Rect::fromSize(co.x, co.y, cw->rect.width(), cw->rect.height()));
      }
  }
  if (w->isChild() && (w->style & WS_CLIPSIBLINGS)) {
    if (Window* p = findWindow(w->parent)) {
      for (HWND s : p->children) {
        if (s == hwnd_) break;  // only those above it
        if (Window* sw = findWindow(s); sw && sw->visible) {
          Point so = surfaceOffset(sw);
          r.subtract(Rect::fromSize(so.x, so.y, sw->rect.width(), sw->rect.height()));
        }
      }
    }
  }
  if (paint_ && paint_->simple()) {
    // The usual update region, one rectangle: no copy to move.
    r.intersect(paint_->bounds().offset(clientInSurface.left, clientInSurface.top));
  } else if (paint_) {
    Region p = *paint_;
    p.offset(clientInSurface.left, clientInSurface.top);
    r.intersect(p);
  }
}

void WindowTarget::changed(const Rect& r) {
  Window* w = findWindow(hwnd_);
  if (!w) return;
  // Shown when the queue runs dry, one rectangle per window for the whole
  // paint; a read of the screen before that shows it first (see
  // presentOver), so a magnifier looking at its own window sees it drawn.
  markChanged(topLevelOf(w), r);
}

}  // namespace tw::user
