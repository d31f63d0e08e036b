// A value read from another program's D-Bus message, as a small tree. Every
// reply of the portal is outside input: the reader holds it to limits of
// depth, count and length, and lookups check the type they expect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/screen/portal/dbus_lib.h"

namespace tw::display::screen::portal {

struct DBusValue {
  // The D-Bus type code: 'y' 'b' 'n' 'q' 'i' 'u' 'x' 't' 'd' 's' 'o' 'g',
  // 'a' (array), 'r' (struct) or 'e' (dict entry). Variants are read as
  // their content; unix fds are closed on reading and kept as 'h' only.
  int type = DBUS_TYPE_INVALID;
  int64_t number = 0;      // the integer types and 'b'
  std::string text;        // 's', 'o', 'g'
  std::vector<DBusValue> items;  // 'a', 'r', 'e'

  bool isText() const { return type == 's' || type == 'o'; }
  bool isUint32() const { return type == 'u'; }
  // In an a{sv} dictionary: the value under key, or null.
  const DBusValue* find(std::string_view key) const;
  // The value under key when it has the given type, or null.
  const DBusValue* find(std::string_view key, int wantType) const;
};

struct DBusReadLimits {
  int depth = 16;              // containers (variants too) within containers
  size_t values = 4096;        // in one message
  size_t textBytes = 16384;    // in one string
};

// Reads every argument of msg; false when the message breaks a limit.
bool readArguments(const DBusLib& lib, DBusMessage* msg, std::vector<DBusValue>& out,
                   DBusReadLimits limits = {});

}  // namespace tw::display::screen::portal
