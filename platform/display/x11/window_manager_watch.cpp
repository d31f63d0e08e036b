#include "display/x11/window_manager_watch.h"

#include <algorithm>

#include "display/x11/property.h"

namespace tw::display::x11 {

bool WindowManagerWatch::running() {
  if (!known_) refresh();
  return check_ != 0;
}

bool WindowManagerWatch::supports(xcb_atom_t a) {
  if (!known_) refresh();
  return std::find(supported_.begin(), supported_.end(), a) != supported_.end();
}

void WindowManagerWatch::noteEvent(const xcb_generic_event_t& e) {
  // Nothing asked yet, nothing to forget: the next question asks afresh.
  if (!known_) return;
  const Atoms& a = conn_.atoms();
  if (eventType(e) == XCB_PROPERTY_NOTIFY) {
    const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
    if (p.window == conn_.root() && (p.atom == a._NET_SUPPORTING_WM_CHECK || p.atom == a._NET_SUPPORTED))
      known_ = false;
  }
  if (eventType(e) == XCB_DESTROY_NOTIFY && check_ &&
      reinterpret_cast<const xcb_destroy_notify_event_t&>(e).window == check_)
    known_ = false;
}

xcb_window_t WindowManagerWatch::checkWindowOf(xcb_window_t w) {
  Property p;
  if (!getProperty(conn_, w, conn_.laterAtoms()._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 0, 1, false, p))
    return 0;
  return p.type == XCB_ATOM_WINDOW && p.items() == 1 ? p.item32(0) : 0;
}

void WindowManagerWatch::refresh() {
  known_ = true;
  check_ = 0;
  supported_.clear();
  const xcb_window_t w = checkWindowOf(conn_.root());
  if (!w) return;
  // The window may be long gone: an error here means no manager.
  if (checkWindowOf(w) != w) return;
  const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  if (conn_.check(xcb_change_window_attributes_checked(conn_.xcb(), w, XCB_CW_EVENT_MASK, &events)) != 0) return;
  check_ = w;
  Property p;
  if (getProperty(conn_, conn_.root(), conn_.laterAtoms()._NET_SUPPORTED, XCB_ATOM_ATOM, 0, 4096, false, p) &&
      p.type == XCB_ATOM_ATOM)
    for (size_t i = 0; i < p.items(); ++i) supported_.push_back(p.item32(i));
}

}  // namespace tw::display::x11
