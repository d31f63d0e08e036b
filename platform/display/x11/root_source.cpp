#include "display/x11/root_source.h"

#include "display/x11/error_trap.h"

namespace tw::display::x11 {

std::unique_ptr<screen::ScreenSource> RootSource::create(Connection& c, bool probe) {
  if (probe) {
    Display* dpy = c.display();
    ErrorTrap trap(dpy, false);
    XImage* image = XGetImage(dpy, c.root(), 0, 0, 1, 1, AllPlanes, ZPixmap);
    if (!image) return nullptr;
    XDestroyImage(image);
  }
  return std::make_unique<RootSource>(c);
}

}  // namespace tw::display::x11
