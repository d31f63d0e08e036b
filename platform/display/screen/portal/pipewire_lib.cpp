#include "display/screen/portal/pipewire_lib.h"

#include <mutex>

#include "display/shared_library.h"

namespace tw::display::screen::portal {

const PipeWireLib* pipewireLib(const char** why) {
  static SharedLibrary* so = nullptr;
  static PipeWireLib lib;
  static bool ok = false;
  static std::once_flag once;
  std::call_once(once, [] {
    so = new SharedLibrary({"libpipewire-0.3.so.0"});
    ok = so->ok();
#define TW_PW_BIND(fn) ok = ok && so->bind(lib.fn, #fn);
    TW_PIPEWIRE_FUNCTIONS(TW_PW_BIND)
#undef TW_PW_BIND
    if (ok) lib.pw_init(nullptr, nullptr);
  });
  if (!ok && why) *why = so->error().c_str();
  return ok ? &lib : nullptr;
}

}  // namespace tw::display::screen::portal
