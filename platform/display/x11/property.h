// Window properties: written in one request, read with what the reply
// claims checked against what it carries.
#pragma once

#include <cstdint>
#include <string>

#include "display/x11/connection.h"

namespace tw::display::x11 {

// count items of format 8, 16 or 32 bits (32-bit items as uint32_t).
xcb_void_cookie_t setProperty(Connection& c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, int format,
                              const void* data, size_t count, bool checked = false);
inline void setString(Connection& c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const std::string& s) {
  setProperty(c, w, property, type, 8, s.data(), s.size());
}

struct Property {
  xcb_atom_t type = XCB_ATOM_NONE;  // none: the window has no such property
  int format = 0;
  std::string bytes;       // the items as the server holds them
  uint32_t after = 0;      // bytes the server has beyond this piece
  size_t items() const { return format ? bytes.size() / (format / 8) : 0; }
  uint32_t item32(size_t i) const;
};

// Reads `length` 32-bit units of the property from `offset` (any type when
// type is 0; with remove, the server deletes it once read to its end).
// False on an error, no answer in time, or a reply whose contents do not
// fit its length.
bool getProperty(Connection& c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, uint32_t offset,
                 uint32_t length, bool remove, Property& out);

}  // namespace tw::display::x11
