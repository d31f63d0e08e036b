// The atoms the backend speaks. Those a start needs are interned in one
// round trip as the connection opens; the clipboard's in another, at its
// first use (Connection::clipboardAtoms): Xlib takes a few microseconds to
// read each atom's reply, and most starts never touch the clipboard.
#pragma once

#include "display/x11/xlib.h"

namespace tw::display::x11 {

struct Atoms {
  Atom WM_PROTOCOLS, WM_DELETE_WINDOW, WM_STATE, UTF8_STRING, _NET_WM_NAME, _NET_WM_ICON_NAME,
      _NET_WM_ICON, _NET_WM_PID, _NET_WM_WINDOW_TYPE, _NET_WM_WINDOW_TYPE_NORMAL,
      _NET_WM_WINDOW_TYPE_DIALOG, _NET_WM_WINDOW_TYPE_POPUP_MENU, _NET_WM_STATE,
      _NET_WM_STATE_ABOVE, _NET_WM_STATE_MODAL, _NET_WM_MOVERESIZE, _NET_SUPPORTED, _NET_SUPPORTING_WM_CHECK, _NET_ACTIVE_WINDOW,
      _MOTIF_WM_HINTS, CLIPBOARD, CLIPBOARD_MANAGER, TARGETS, MULTIPLE, TIMESTAMP,
      SAVE_TARGETS, TEXT, TEXT_PLAIN, TEXT_PLAIN_UTF8, IMAGE_PNG, IMAGE_BMP, ATOM_PAIR, INCR,
      NULL_ATOM, TW_SELECTION, TW_SAVE_TARGETS, TW_TIME;

  void intern(Display* dpy);           // the start's
  void internClipboard(Display* dpy);  // CLIPBOARD to TW_SAVE_TARGETS
};

}  // namespace tw::display::x11
