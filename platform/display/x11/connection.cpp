#include "display/x11/connection.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/shared_library.h"
#include "display/x11/error_trap.h"

namespace tw::display::x11 {

namespace {

bool waylandSession() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* type = std::getenv("XDG_SESSION_TYPE");
  return (wayland && *wayland) || (type && std::strcmp(type, "wayland") == 0);
}

}  // namespace

std::unique_ptr<Connection> Connection::open() {
  const char* name = std::getenv("DISPLAY");
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    if (name && *name)
      std::fprintf(stderr, "tintwell: cannot open the X display \"%s\" (DISPLAY)\n", name);
    else if (waylandSession())
      std::fprintf(stderr,
                   "tintwell: cannot open an X display: DISPLAY is not set (this Wayland session has no "
                   "XWayland)\n");
    else
      std::fprintf(stderr, "tintwell: cannot open an X display: DISPLAY is not set\n");
    return nullptr;
  }
  // Whether X can read the screen here is the screen source's probe to
  // find out (a Wayland session's XWayland reads nothing of the root).
  installErrorHandler();

  std::unique_ptr<Connection> c(new Connection);
  c->dpy_ = dpy;
  c->screen_ = DefaultScreen(dpy);
  c->root_ = RootWindow(dpy, c->screen_);
  c->visual_ = DefaultVisual(dpy, c->screen_);
  c->depth_ = DefaultDepth(dpy, c->screen_);
  c->format_ = PixelFormat(static_cast<uint32_t>(c->visual_->red_mask),
                           static_cast<uint32_t>(c->visual_->green_mask),
                           static_cast<uint32_t>(c->visual_->blue_mask));
  c->rootSize_ = {DisplayWidth(dpy, c->screen_), DisplayHeight(dpy, c->screen_)};
  c->atoms_.intern(dpy);
  return c;
}

const Atoms& Connection::laterAtoms() {
  if (!laterAtoms_) atoms_.internLater(dpy_);
  laterAtoms_ = true;
  return atoms_;
}

const Atoms& Connection::clipboardAtoms() {
  if (!clipboardAtoms_) atoms_.internClipboard(dpy_);
  clipboardAtoms_ = true;
  return atoms_;
}

bool Connection::hasShm() {
  if (!shmAsked_) {
    shmAsked_ = true;
    static SharedLibrary xext({"libXext.so.6"});
    ShmCalls& c = shmCalls_;
    if (!xext.bind(c.QueryVersion, "XShmQueryVersion") || !xext.bind(c.CreateImage, "XShmCreateImage") ||
        !xext.bind(c.Attach, "XShmAttach") || !xext.bind(c.Detach, "XShmDetach") ||
        !xext.bind(c.PutImage, "XShmPutImage") || !xext.bind(c.GetImage, "XShmGetImage")) {
      std::fprintf(stderr, "tintwell: no shared memory with the X server: %s\n", xext.error().c_str());
      return shm_ = false;
    }
    int major = 0, minor = 0;
    Bool pixmaps = False;
    shm_ = c.QueryVersion(dpy_, &major, &minor, &pixmaps) == True;
  }
  return shm_;
}

Connection::~Connection() {
  if (dpy_) XCloseDisplay(dpy_);
}

void Connection::refreshRootSize() {
  ::Window rootReturn;
  int x, y;
  unsigned w, h, border, depth;
  if (XGetGeometry(dpy_, root_, &rootReturn, &x, &y, &w, &h, &border, &depth))
    rootSize_ = {static_cast<int>(w), static_cast<int>(h)};
}

Time Connection::serverTime(::Window w) {
  unsigned char nothing = 0;
  XChangeProperty(dpy_, w, laterAtoms().TW_TIME, XA_STRING, 8, PropModeAppend, &nothing, 0);
  XEvent e;
  XWindowEvent(dpy_, w, PropertyChangeMask, &e);
  return e.xproperty.time;
}

}  // namespace tw::display::x11
