// A D-Bus message another program sends the portal routes, from any bytes:
// demarshalled and validated by libdbus as it does on receipt, then read
// within limits and given to every reader of a reply (the Response, the
// screenshot URI, the ScreenCast session handle, streams and restore
// token).
#include <dbus/dbus.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "display/screen/portal/config_store.h"
#include "display/screen/portal/dbus_value.h"
#include "display/screen/portal/screencast_reply.h"
#include "display/screen/portal/screenshot_file.h"

using namespace tw;
using namespace tw::display::screen::portal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const DBusLib* lib = dbusLib();
  if (!lib) std::abort();
  DBusError err;
  dbus_error_init(&err);
  DBusMessage* m = dbus_message_demarshal(reinterpret_cast<const char*>(data), static_cast<int>(size), &err);
  if (!m) {
    dbus_error_free(&err);
    return 0;
  }
  std::vector<DBusValue> args;
  if (readArguments(*lib, m, args)) {
    for (const DBusValue& a : args) {
      if (a.type != 'a') continue;
      if (const DBusValue* uri = a.find("uri", 's')) {
        if (auto path = pathFromFileUri(uri->text))
          if (path->empty() || (*path)[0] != '/' || path->find('\0') != std::string::npos) std::abort();
      }
      if (const DBusValue* handle = a.find("session_handle"))
        if (handle->isText()) lib->dbus_validate_path(handle->text.c_str(), nullptr);
      if (const DBusValue* token = a.find("restore_token", 's')) tokenAllowed(token->text);
      uint32_t node = 0;
      Rect area;
      if (firstStream(a, node, area) && !area.empty() &&
          !frameSizeAllowed(area.width(), area.height()))
        std::abort();
    }
  }
  // Arguments that break the limits are refused, never read in part.
  DBusReadLimits tight;
  tight.depth = 2;
  tight.values = 8;
  tight.textBytes = 16;
  if (!readArguments(*lib, m, args, tight) && !args.empty()) std::abort();
  dbus_message_unref(m);
  return 0;
}
