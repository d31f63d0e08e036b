#include "display/x11/atoms.h"

#include "display/x11/connection.h"

#include <cstring>
#include <span>

namespace tw::display::x11 {

namespace {

struct Entry {
  const char* name;
  xcb_atom_t Atoms::*atom;
};

constexpr Entry kStart[] = {
    {"WM_PROTOCOLS", &Atoms::WM_PROTOCOLS},
    {"WM_DELETE_WINDOW", &Atoms::WM_DELETE_WINDOW},
    {"UTF8_STRING", &Atoms::UTF8_STRING},
    {"_NET_WM_NAME", &Atoms::_NET_WM_NAME},
    {"_NET_WM_ICON_NAME", &Atoms::_NET_WM_ICON_NAME},
    {"_NET_WM_ICON", &Atoms::_NET_WM_ICON},
    {"_NET_WM_PID", &Atoms::_NET_WM_PID},
    {"_NET_WM_WINDOW_TYPE", &Atoms::_NET_WM_WINDOW_TYPE},
    {"_NET_WM_WINDOW_TYPE_NORMAL", &Atoms::_NET_WM_WINDOW_TYPE_NORMAL},
    {"_NET_WM_STATE", &Atoms::_NET_WM_STATE},
    {"_NET_WM_STATE_ABOVE", &Atoms::_NET_WM_STATE_ABOVE},
    {"_MOTIF_WM_HINTS", &Atoms::_MOTIF_WM_HINTS},
};

constexpr Entry kLater[] = {
    {"_NET_WM_WINDOW_TYPE_DIALOG", &Atoms::_NET_WM_WINDOW_TYPE_DIALOG},
    {"_NET_WM_WINDOW_TYPE_POPUP_MENU", &Atoms::_NET_WM_WINDOW_TYPE_POPUP_MENU},
    {"_NET_WM_STATE_MODAL", &Atoms::_NET_WM_STATE_MODAL},
    {"_NET_WM_MOVERESIZE", &Atoms::_NET_WM_MOVERESIZE},
    {"_NET_SUPPORTED", &Atoms::_NET_SUPPORTED},
    {"_NET_SUPPORTING_WM_CHECK", &Atoms::_NET_SUPPORTING_WM_CHECK},
    {"_NET_ACTIVE_WINDOW", &Atoms::_NET_ACTIVE_WINDOW},
    {"WM_CHANGE_STATE", &Atoms::WM_CHANGE_STATE},
    {"TW_TIME", &Atoms::TW_TIME},
};

constexpr Entry kClipboard[] = {
    {"CLIPBOARD", &Atoms::CLIPBOARD},
    {"CLIPBOARD_MANAGER", &Atoms::CLIPBOARD_MANAGER},
    {"TARGETS", &Atoms::TARGETS},
    {"MULTIPLE", &Atoms::MULTIPLE},
    {"TIMESTAMP", &Atoms::TIMESTAMP},
    {"SAVE_TARGETS", &Atoms::SAVE_TARGETS},
    {"TEXT", &Atoms::TEXT},
    {"text/plain", &Atoms::TEXT_PLAIN},
    {"text/plain;charset=utf-8", &Atoms::TEXT_PLAIN_UTF8},
    {"image/png", &Atoms::IMAGE_PNG},
    {"image/bmp", &Atoms::IMAGE_BMP},
    {"ATOM_PAIR", &Atoms::ATOM_PAIR},
    {"INCR", &Atoms::INCR},
    {"NULL", &Atoms::NULL_ATOM},
    {"TW_SELECTION", &Atoms::TW_SELECTION},
    {"TW_SAVE_TARGETS", &Atoms::TW_SAVE_TARGETS},
};

static_assert(std::size(kStart) <= AtomRequest::kMax && std::size(kLater) <= AtomRequest::kMax &&
              std::size(kClipboard) <= AtomRequest::kMax);

std::span<const Entry> entries(AtomGroup g) {
  switch (g) {
    case AtomGroup::Start: return kStart;
    case AtomGroup::Later: return kLater;
    case AtomGroup::Clipboard: return kClipboard;
  }
  return {};
}

}  // namespace

AtomRequest Atoms::ask(Connection& c, AtomGroup g) {
  AtomRequest r;
  r.group = g;
  for (const Entry& e : entries(g))
    r.sequence[r.count++] = xcb_intern_atom(c.xcb(), 0, static_cast<uint16_t>(std::strlen(e.name)), e.name).sequence;
  return r;
}

void Atoms::take(Connection& c, AtomRequest& r) {
  const std::span<const Entry> list = entries(r.group);
  for (int i = 0; i < r.count; ++i) {
    const auto reply = c.await<xcb_intern_atom_reply_t>(xcb_intern_atom_cookie_t{r.sequence[i]});
    this->*list[i].atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }
  r.count = 0;
}

void Atoms::intern(Connection& c, AtomGroup g) {
  AtomRequest r = ask(c, g);
  take(c, r);
}

}  // namespace tw::display::x11
