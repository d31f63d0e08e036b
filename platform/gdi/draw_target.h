// Where a window's or the screen's device context draws. The window manager
// implements this for window and paint DCs (GetDC, BeginPaint); GDI draws
// through it and never holds a window itself, so a DC whose window is gone
// fails its calls instead of touching freed memory.
#pragma once

#include <memory>

#include "gdi/region.h"
#include "gdi/surface.h"

namespace tw {

class DrawTarget {
 public:
  virtual ~DrawTarget() = default;
  // The surface drawn into, or null once the window is destroyed.
  virtual Surface* surface() = 0;
  // Where the DC's (0,0) lies in the surface: the client area's top-left
  // for a client DC.
  virtual Point origin() = 0;
  // The pixels the DC may touch, in surface coordinates: the client area
  // (less what covers it), and for a paint DC the update region as well.
  virtual Region visible() = 0;
  // Drawing changed r (surface coordinates): it must be presented.
  virtual void changed(const Rect& r) = 0;
  // surface(), and when there is one, origin() and visible() as well: what
  // one drawing call needs, for a target that finds them faster together.
  virtual Surface* resolve(Point& origin, Region& visible) {
    Surface* s = surface();
    if (!s) return nullptr;
    origin = this->origin();
    visible = this->visible();
    return s;
  }
};

}  // namespace tw
