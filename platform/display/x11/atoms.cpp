#include "display/x11/atoms.h"

namespace tw::display::x11 {

namespace {

struct Entry {
  const char* name;
  Atom* atom;
};

template <int n>
void internAll(Display* dpy, const Entry (&entries)[n]) {
  char* names[n];
  Atom atoms[n];
  for (int i = 0; i < n; ++i) names[i] = const_cast<char*>(entries[i].name);
  XInternAtoms(dpy, names, n, False, atoms);
  for (int i = 0; i < n; ++i) *entries[i].atom = atoms[i];
}

}  // namespace

void Atoms::intern(Display* dpy) {
  const Entry entries[] = {
      {"WM_PROTOCOLS", &WM_PROTOCOLS},
      {"WM_DELETE_WINDOW", &WM_DELETE_WINDOW},
      {"UTF8_STRING", &UTF8_STRING},
      {"_NET_WM_NAME", &_NET_WM_NAME},
      {"_NET_WM_ICON_NAME", &_NET_WM_ICON_NAME},
      {"_NET_WM_ICON", &_NET_WM_ICON},
      {"_NET_WM_PID", &_NET_WM_PID},
      {"_NET_WM_WINDOW_TYPE", &_NET_WM_WINDOW_TYPE},
      {"_NET_WM_WINDOW_TYPE_NORMAL", &_NET_WM_WINDOW_TYPE_NORMAL},
      {"_NET_WM_STATE", &_NET_WM_STATE},
      {"_NET_WM_STATE_ABOVE", &_NET_WM_STATE_ABOVE},
      {"_MOTIF_WM_HINTS", &_MOTIF_WM_HINTS},
  };
  internAll(dpy, entries);
}

void Atoms::internLater(Display* dpy) {
  const Entry entries[] = {
      {"_NET_WM_WINDOW_TYPE_DIALOG", &_NET_WM_WINDOW_TYPE_DIALOG},
      {"_NET_WM_WINDOW_TYPE_POPUP_MENU", &_NET_WM_WINDOW_TYPE_POPUP_MENU},
      {"_NET_WM_STATE_MODAL", &_NET_WM_STATE_MODAL},
      {"_NET_WM_MOVERESIZE", &_NET_WM_MOVERESIZE},
      {"_NET_SUPPORTED", &_NET_SUPPORTED},
      {"_NET_SUPPORTING_WM_CHECK", &_NET_SUPPORTING_WM_CHECK},
      {"_NET_ACTIVE_WINDOW", &_NET_ACTIVE_WINDOW},
      {"TW_TIME", &TW_TIME},
  };
  internAll(dpy, entries);
}

void Atoms::internClipboard(Display* dpy) {
  const Entry entries[] = {
      {"CLIPBOARD", &CLIPBOARD},
      {"CLIPBOARD_MANAGER", &CLIPBOARD_MANAGER},
      {"TARGETS", &TARGETS},
      {"MULTIPLE", &MULTIPLE},
      {"TIMESTAMP", &TIMESTAMP},
      {"SAVE_TARGETS", &SAVE_TARGETS},
      {"TEXT", &TEXT},
      {"text/plain", &TEXT_PLAIN},
      {"text/plain;charset=utf-8", &TEXT_PLAIN_UTF8},
      {"image/png", &IMAGE_PNG},
      {"image/bmp", &IMAGE_BMP},
      {"ATOM_PAIR", &ATOM_PAIR},
      {"INCR", &INCR},
      {"NULL", &NULL_ATOM},
      {"TW_SELECTION", &TW_SELECTION},
      {"TW_SAVE_TARGETS", &TW_SAVE_TARGETS},
  };
  internAll(dpy, entries);
}

}  // namespace tw::display::x11
