// The atoms the backend speaks, interned in groups of one round trip each:
// those a start needs are asked for as the connection opens and their
// answers taken when first used, so the round trip passes while the program
// makes its windows; the window manager's, the rarer windows' and the
// clipboard's at their first use (Connection::laterAtoms,
// Connection::clipboardAtoms), since a start shows one plain window before it
// asks the window manager anything.
#pragma once

#include <xcb/xcb.h>

namespace tw::display::x11 {

class Connection;

enum class AtomGroup { Start, Later, Clipboard };

// A group's interning sent and not yet answered.
struct AtomRequest {
  static constexpr int kMax = 16;
  AtomGroup group = AtomGroup::Start;
  int count = 0;  // 0: nothing outstanding
  unsigned sequence[kMax] = {};
};

struct Atoms {
  xcb_atom_t WM_PROTOCOLS, WM_DELETE_WINDOW, UTF8_STRING, _NET_WM_NAME, _NET_WM_ICON_NAME, _NET_WM_ICON,
      _NET_WM_PID, _NET_WM_WINDOW_TYPE, _NET_WM_WINDOW_TYPE_NORMAL, _NET_WM_STATE, _NET_WM_STATE_ABOVE,
      _MOTIF_WM_HINTS,
      // later
      _NET_WM_WINDOW_TYPE_DIALOG, _NET_WM_WINDOW_TYPE_POPUP_MENU, _NET_WM_STATE_MODAL, _NET_WM_MOVERESIZE,
      _NET_SUPPORTED, _NET_SUPPORTING_WM_CHECK, _NET_ACTIVE_WINDOW, WM_CHANGE_STATE, TW_TIME,
      // the clipboard's
      CLIPBOARD, CLIPBOARD_MANAGER, TARGETS, MULTIPLE, TIMESTAMP,
      SAVE_TARGETS, TEXT, TEXT_PLAIN, TEXT_PLAIN_UTF8, IMAGE_PNG, IMAGE_BMP, ATOM_PAIR, INCR,
      NULL_ATOM, TW_SELECTION, TW_SAVE_TARGETS;

  // Start: WM_PROTOCOLS to _MOTIF_WM_HINTS; Later: _NET_WM_WINDOW_TYPE_DIALOG
  // to TW_TIME; Clipboard: CLIPBOARD to TW_SAVE_TARGETS.
  static AtomRequest ask(Connection& c, AtomGroup g);
  // Waits for what is still unanswered and sets the group's atoms (0 for
  // an atom the server refused or did not answer in time).
  void take(Connection& c, AtomRequest& r);
  void intern(Connection& c, AtomGroup g);  // ask and take
};

}  // namespace tw::display::x11
