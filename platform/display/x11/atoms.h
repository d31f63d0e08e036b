// The atoms the backend speaks. Those a start needs are interned in one
// round trip as the connection opens; the window manager's, the rarer
// windows' and the clipboard's each in another, at their first use
// (Connection::laterAtoms, Connection::clipboardAtoms): Xlib takes a few
// microseconds to read each atom's reply, and a start shows one plain
// window before it asks the window manager anything.
#pragma once

#include "display/x11/xlib.h"

namespace tw::display::x11 {

struct Atoms {
  Atom WM_PROTOCOLS, WM_DELETE_WINDOW, UTF8_STRING, _NET_WM_NAME, _NET_WM_ICON_NAME, _NET_WM_ICON,
      _NET_WM_PID, _NET_WM_WINDOW_TYPE, _NET_WM_WINDOW_TYPE_NORMAL, _NET_WM_STATE, _NET_WM_STATE_ABOVE,
      _MOTIF_WM_HINTS,
      // later
      _NET_WM_WINDOW_TYPE_DIALOG, _NET_WM_WINDOW_TYPE_POPUP_MENU, _NET_WM_STATE_MODAL, _NET_WM_MOVERESIZE,
      _NET_SUPPORTED, _NET_SUPPORTING_WM_CHECK, _NET_ACTIVE_WINDOW, TW_TIME,
      // the clipboard's
      CLIPBOARD, CLIPBOARD_MANAGER, TARGETS, MULTIPLE, TIMESTAMP,
      SAVE_TARGETS, TEXT, TEXT_PLAIN, TEXT_PLAIN_UTF8, IMAGE_PNG, IMAGE_BMP, ATOM_PAIR, INCR,
      NULL_ATOM, TW_SELECTION, TW_SAVE_TARGETS;

  void intern(Display* dpy);           // the start's
  void internLater(Display* dpy);      // _NET_WM_WINDOW_TYPE_DIALOG to TW_TIME
  void internClipboard(Display* dpy);  // CLIPBOARD to TW_SAVE_TARGETS
};

}  // namespace tw::display::x11
