#include "display/screen/portal/dbus_value.h"

#include <unistd.h>

#include <cstring>

namespace tw::display::screen::portal {

const DBusValue* DBusValue::find(std::string_view key) const {
  if (type != 'a') return nullptr;
  for (const DBusValue& e : items) {
    if (e.type != 'e' || e.items.size() != 2) return nullptr;
    if (e.items[0].type == 's' && e.items[0].text == key) return &e.items[1];
  }
  return nullptr;
}

const DBusValue* DBusValue::find(std::string_view key, int wantType) const {
  const DBusValue* v = find(key);
  return v && v->type == wantType ? v : nullptr;
}

namespace {

struct Reader {
  const DBusLib& lib;
  DBusReadLimits limits;
  size_t count = 0;

  bool read(DBusMessageIter* it, DBusValue& out, int depth) {
    if (++count > limits.values || depth > limits.depth) return false;
    const int type = lib.dbus_message_iter_get_arg_type(it);
    out.type = type;
    switch (type) {
      case DBUS_TYPE_BYTE: { uint8_t v = 0; lib.dbus_message_iter_get_basic(it, &v); out.number = v; return true; }
      case DBUS_TYPE_BOOLEAN: { dbus_bool_t v = 0; lib.dbus_message_iter_get_basic(it, &v); out.number = v ? 1 : 0; return true; }
      case DBUS_TYPE_INT16: { int16_t v = 0; lib.dbus_message_iter_get_basic(it, &v); out.number = v; return true; }
      case DBUS_TYPE_UINT16: { uint16_t v = 0; lib.dbus_message_iter_get_basic(it, &v); out.number = v; return true; }
      case DBUS_TYPE_INT32: { int32_t v = 0; lib.dbus_message_iter_get_basic(it, &v); out.number = v; return true; }
      case DBUS_TYPE_UINT32: { uint32_t v = 0; lib.dbus_message_iter_get_basic(it, &v); out.number = v; return true; }
      case DBUS_TYPE_INT64: { int64_t v = 0; lib.dbus_message_iter_get_basic(it, &v); out.number = v; return true; }
      case DBUS_TYPE_UINT64: { uint64_t v = 0; lib.dbus_message_iter_get_basic(it, &v); out.number = static_cast<int64_t>(v); return true; }
      case DBUS_TYPE_DOUBLE: return true;  // no reply we use carries one
      case DBUS_TYPE_UNIX_FD: {
        // Reading one hands us a duplicate: close it, fds are taken only
        // where a reply is meant to carry one.
        int fd = -1;
        lib.dbus_message_iter_get_basic(it, &fd);
        if (fd >= 0) close(fd);
        return true;
      }
      case DBUS_TYPE_STRING:
      case DBUS_TYPE_OBJECT_PATH:
      case DBUS_TYPE_SIGNATURE: {
        const char* s = nullptr;
        lib.dbus_message_iter_get_basic(it, &s);
        if (!s) return false;
        const size_t n = strnlen(s, limits.textBytes + 1);
        if (n > limits.textBytes) return false;
        out.text.assign(s, n);
        return true;
      }
      case DBUS_TYPE_VARIANT: {
        DBusMessageIter sub;
        lib.dbus_message_iter_recurse(it, &sub);
        --count;  // the content stands in for it
        return read(&sub, out, depth + 1);
      }
      case DBUS_TYPE_ARRAY:
      case DBUS_TYPE_STRUCT:
      case DBUS_TYPE_DICT_ENTRY: {
        DBusMessageIter sub;
        lib.dbus_message_iter_recurse(it, &sub);
        while (lib.dbus_message_iter_get_arg_type(&sub) != DBUS_TYPE_INVALID) {
          out.items.emplace_back();
          if (!read(&sub, out.items.back(), depth + 1)) return false;
          lib.dbus_message_iter_next(&sub);
        }
        return true;
      }
      default:
        return false;
    }
  }
};

}  // namespace

bool readArguments(const DBusLib& lib, DBusMessage* msg, std::vector<DBusValue>& out,
                   DBusReadLimits limits) {
  out.clear();
  DBusMessageIter it;
  if (!lib.dbus_message_iter_init(msg, &it)) return true;  // no arguments
  Reader reader{lib, limits};
  while (lib.dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_INVALID) {
    out.emplace_back();
    if (!reader.read(&it, out.back(), 0)) {
      out.clear();
      return false;
    }
    lib.dbus_message_iter_next(&it);
  }
  return true;
}

}  // namespace tw::display::screen::portal
