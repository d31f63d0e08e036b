#include "display/x11/connection.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/x11/error_trap.h"
#include "display/x11/image_request.h"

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
  // Asked now, answered while the program makes its windows: the start's
  // atoms and the probe of the root (a core read of one pixel, which a
  // Wayland session's XWayland refuses).
  c->xcb_ = XGetXCBConnection(dpy);
  c->startAtoms_ = Atoms::ask(c->xcb_, AtomGroup::Start);
  c->probe_ = c->askProbe();
  c->shmQuery_ = xcb_query_extension(c->xcb_, 7, "MIT-SHM").sequence;
  xcb_flush(c->xcb_);
  return c;
}

unsigned Connection::askProbe() {
  return xcb_get_image(xcb_, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_drawable_t>(root_), 0, 0, 1, 1, ~0u).sequence;
}

bool Connection::rootReadable() {
  if (!probe_) probe_ = askProbe();
  xcb_generic_error_t* error = nullptr;
  xcb_get_image_reply_t* reply = xcb_get_image_reply(xcb_, xcb_get_image_cookie_t{probe_}, &error);
  probe_ = 0;
  const bool readable = reply != nullptr;
  std::free(reply);
  std::free(error);
  return readable;
}

const Atoms& Connection::atoms() {
  if (startAtoms_.count) atoms_.take(xcb_, startAtoms_);
  return atoms_;
}

const Atoms& Connection::laterAtoms() {
  if (!laterAtoms_) atoms_.intern(xcb_, AtomGroup::Later);
  laterAtoms_ = true;
  return atoms();
}

const Atoms& Connection::clipboardAtoms() {
  if (!clipboardAtoms_) atoms_.intern(xcb_, AtomGroup::Clipboard);
  clipboardAtoms_ = true;
  return atoms();
}

bool Connection::hasShm() {
  if (!shmAsked_) {
    shmAsked_ = true;
    xcb_query_extension_reply_t* reply = xcb_query_extension_reply(xcb_, xcb_query_extension_cookie_t{shmQuery_}, nullptr);
    shmOpcode_ = reply && reply->present ? reply->major_opcode : 0;
    std::free(reply);
    // The segments hold our surfaces' words as they are.
    shm_ = shmOpcode_ != 0 && serverHasWordPixels(dpy_, depth_) && format_.isRgb();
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
