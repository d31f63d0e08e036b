// Whether an EWMH window manager runs, and what it implements. A manager
// that died leaves its _NET_SUPPORTED on the root, so its liveness is read
// from its check window (EWMH _NET_SUPPORTING_WM_CHECK), whose destruction
// we watch. The answer is kept until the root's properties or that window
// change.
#pragma once

#include <vector>

#include "display/x11/connection.h"

namespace tw::display::x11 {

class WindowManagerWatch {
 public:
  explicit WindowManagerWatch(Connection& c) : conn_(c) {}

  bool running();
  // Whether running() and supports() answer without asking the server.
  bool known() const { return known_; }
  bool supports(xcb_atom_t a);
  // Root PropertyNotify and the check window's DestroyNotify drop the answer.
  void noteEvent(const xcb_generic_event_t& e);

 private:
  void refresh();
  xcb_window_t checkWindowOf(xcb_window_t w);

  Connection& conn_;
  bool known_ = false;
  xcb_window_t check_ = 0;
  std::vector<xcb_atom_t> supported_;
};

}  // namespace tw::display::x11
