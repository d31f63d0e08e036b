#include "x11_fixture.h"

namespace tw::testing_x11 {

WindowId X11Test::showWindow(const WindowSpec& desc) {
  const WindowId w = backend_->createWindow(desc);
  backend_->showWindow(w, true);
  const ::Window x = xid(w);
  eventually([&] {
    pump(std::chrono::milliseconds(0));
    // The server has taken the window before the test's connection asks.
    x11_->sync();
    XWindowAttributes a;
    return XGetWindowAttributes(peer_, x, &a) && a.map_state == IsViewable;
  });
  return w;
}

WindowId X11Test::showPanelOf(uint32_t colour) {
  const WindowId w = showWindow(panelSpec());
  panelSurfaces_.push_back(std::make_unique<Surface>(solid({196, 150}, colour)));
  const Surface& s = *panelSurfaces_.back();
  backend_->present(w, s, s.bounds());
  return w;
}

::Window X11Test::peerWindow(Rect r, uint32_t colour, bool overrideRedirect) {
  XSetWindowAttributes attrs{};
  attrs.background_pixel = colour;
  attrs.override_redirect = overrideRedirect ? True : False;
  const ::Window x = XCreateWindow(peer_, DefaultRootWindow(peer_), r.left, r.top, static_cast<unsigned>(r.width()),
                                   static_cast<unsigned>(r.height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                                   CWBackPixel | CWOverrideRedirect, &attrs);
  XMapRaised(peer_, x);
  XSync(peer_, False);
  return x;
}

bool X11Test::nextEvent(const std::function<bool(const Event&)>& pred, Event* out,
                        std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  XFlush(peer_);
  while (std::chrono::steady_clock::now() < end) {
    Event e;
    if (backend_->waitEvent(e, 20) && pred(e)) {
      if (out) *out = e;
      return true;
    }
  }
  return false;
}

void X11Test::pump(std::chrono::milliseconds time) {
  XFlush(peer_);
  const auto end = std::chrono::steady_clock::now() + time;
  Event e;
  do {
    while (backend_->waitEvent(e, 0)) {
    }
  } while (std::chrono::steady_clock::now() < end && (backend_->waitEvent(e, 5), true));
}

std::vector<uint32_t> X11Test::peerRead(Rect r) {
  std::vector<uint32_t> out;
  XImage* img = XGetImage(peer_, DefaultRootWindow(peer_), r.left, r.top, r.width(), r.height(), AllPlanes,
                          ZPixmap);
  if (!img) return out;
  for (int y = 0; y < r.height(); ++y)
    for (int x = 0; x < r.width(); ++x) out.push_back(static_cast<uint32_t>(XGetPixel(img, x, y)) & 0xFFFFFF);
  XDestroyImage(img);
  return out;
}

}  // namespace tw::testing_x11
