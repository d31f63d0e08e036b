#include "display/x11/window_manager_watch.h"

#include <algorithm>

#include "display/x11/error_trap.h"

namespace tw::display::x11 {

bool WindowManagerWatch::running() {
  if (!known_) refresh();
  return check_ != 0;
}

bool WindowManagerWatch::supports(Atom a) {
  if (!known_) refresh();
  return std::find(supported_.begin(), supported_.end(), a) != supported_.end();
}

void WindowManagerWatch::noteEvent(const XEvent& e) {
  // Nothing asked yet, nothing to forget: the next question asks afresh.
  if (!known_) return;
  const Atoms& a = conn_.atoms();
  if (e.type == PropertyNotify && e.xproperty.window == conn_.root() &&
      (e.xproperty.atom == a._NET_SUPPORTING_WM_CHECK || e.xproperty.atom == a._NET_SUPPORTED))
    known_ = false;
  if (e.type == DestroyNotify && check_ && e.xdestroywindow.window == check_) known_ = false;
}

::Window WindowManagerWatch::checkWindowOf(::Window w) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ::Window found = 0;
  if (XGetWindowProperty(conn_.display(), w, conn_.laterAtoms()._NET_SUPPORTING_WM_CHECK, 0, 1, False, XA_WINDOW, &type,
                         &format, &count, &after, &data) == Success &&
      data) {
    if (type == XA_WINDOW && format == 32 && count == 1) found = static_cast<::Window>(*reinterpret_cast<long*>(data));
    XFree(data);
  }
  return found;
}

void WindowManagerWatch::refresh() {
  known_ = true;
  check_ = 0;
  supported_.clear();
  Display* dpy = conn_.display();
  const ::Window w = checkWindowOf(conn_.root());
  if (!w) return;
  {
    // The window may be long gone: a BadWindow here means no manager.
    ErrorTrap trap(dpy);
    const bool alive = checkWindowOf(w) == w;
    if (alive) XSelectInput(dpy, w, StructureNotifyMask);
    if (trap.check() != Success || !alive) return;
  }
  check_ = w;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, conn_.root(), conn_.laterAtoms()._NET_SUPPORTED, 0, 4096, False, XA_ATOM, &type, &format,
                         &count, &after, &data) == Success &&
      data) {
    if (type == XA_ATOM && format == 32) {
      const long* atoms = reinterpret_cast<const long*>(data);
      supported_.assign(atoms, atoms + count);
    }
    XFree(data);
  }
}

}  // namespace tw::display::x11
