// libdbus-1, the reference implementation of the D-Bus protocol, reached
// through a table filled at run time. Its ABI has been stable since 2006 and
// every desktop that runs the portal has it (the portal and PipeWire use it
// themselves). Its simple connection API, read and write with a timeout,
// suits a worker thread of our own, which is how the portal routes use it;
// sd-bus would tie us to libsystemd, absent where systemd is not used.
#pragma once

#include <dbus/dbus.h>

namespace tw::display::screen::portal {

#define TW_DBUS_FUNCTIONS(X)                                                     \
  X(dbus_error_init) X(dbus_error_free) X(dbus_error_is_set)                     \
  X(dbus_bus_get_private) X(dbus_bus_get_unique_name) X(dbus_bus_add_match)      \
  X(dbus_bus_remove_match) X(dbus_connection_close) X(dbus_connection_unref)     \
  X(dbus_connection_set_exit_on_disconnect) X(dbus_connection_read_write)        \
  X(dbus_connection_pop_message)                                                 \
  X(dbus_connection_send) X(dbus_connection_flush)                               \
  X(dbus_connection_can_send_type) X(dbus_message_new_method_call)               \
  X(dbus_message_new_signal) X(dbus_message_unref) X(dbus_message_is_signal)     \
  X(dbus_message_get_path) X(dbus_message_iter_init)                             \
  X(dbus_message_iter_init_append) X(dbus_message_iter_append_basic)             \
  X(dbus_message_iter_open_container) X(dbus_message_iter_close_container)       \
  X(dbus_message_iter_get_arg_type) X(dbus_message_iter_get_basic)               \
  X(dbus_message_iter_recurse) X(dbus_message_iter_next) X(dbus_threads_init_default)     \
  X(dbus_message_get_reply_serial) X(dbus_set_error_from_message)              \
  X(dbus_message_get_sender) X(dbus_message_get_type) X(dbus_validate_path)      \
  X(dbus_validate_bus_name) X(dbus_validate_interface) X(dbus_validate_utf8)

struct DBusLib {
#define TW_DBUS_SLOT(fn) decltype(&::fn) fn = nullptr;
  TW_DBUS_FUNCTIONS(TW_DBUS_SLOT)
#undef TW_DBUS_SLOT
};

// The library, loaded on first use; null when it is missing (the reason is
// in *why when given).
const DBusLib* dbusLib(const char** why = nullptr);

}  // namespace tw::display::screen::portal
