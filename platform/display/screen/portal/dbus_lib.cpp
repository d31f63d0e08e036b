#include "display/screen/portal/dbus_lib.h"

#include <mutex>

#include "display/shared_library.h"

namespace tw::display::screen::portal {

const DBusLib* dbusLib(const char** why) {
  static SharedLibrary* so = nullptr;
  static DBusLib lib;
  static bool ok = false;
  static std::once_flag once;
  std::call_once(once, [] {
    so = new SharedLibrary({"libdbus-1.so.3"});
    ok = so->ok();
#define TW_DBUS_BIND(fn) ok = ok && so->bind(lib.fn, #fn);
    TW_DBUS_FUNCTIONS(TW_DBUS_BIND)
#undef TW_DBUS_BIND
    if (ok) lib.dbus_threads_init_default();
  });
  if (!ok && why) *why = so->error().c_str();
  return ok ? &lib : nullptr;
}

}  // namespace tw::display::screen::portal
