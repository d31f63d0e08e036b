#include "display/x11/property.h"

#include <cstring>

namespace tw::display::x11 {

xcb_void_cookie_t setProperty(Connection& c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, int format,
                              const void* data, size_t count, bool checked) {
  auto change = checked ? xcb_change_property_checked : xcb_change_property;
  return change(c.xcb(), XCB_PROP_MODE_REPLACE, w, property, type, static_cast<uint8_t>(format),
                static_cast<uint32_t>(count), data);
}

uint32_t Property::item32(size_t i) const {
  uint32_t v = 0;
  if (format == 32 && (i + 1) * 4 <= bytes.size()) std::memcpy(&v, bytes.data() + i * 4, 4);
  return v;
}

bool getProperty(Connection& c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, uint32_t offset,
                 uint32_t length, bool remove, Property& out) {
  out = Property{};
  const auto reply = c.await<xcb_get_property_reply_t>(
      xcb_get_property(c.xcb(), remove ? 1 : 0, w, property, type, offset, length));
  if (!reply) return false;
  out.type = reply->type;
  if (reply->type == XCB_ATOM_NONE) return true;
  const int format = reply->format;
  if (format != 8 && format != 16 && format != 32) return false;
  const uint64_t bytes = static_cast<uint64_t>(reply->value_len) * (format / 8);
  if (bytes > static_cast<uint64_t>(reply->length) * 4) return false;
  out.format = format;
  out.after = reply->bytes_after;
  out.bytes.assign(static_cast<const char*>(xcb_get_property_value(reply.get())), static_cast<size_t>(bytes));
  return true;
}

}  // namespace tw::display::x11
