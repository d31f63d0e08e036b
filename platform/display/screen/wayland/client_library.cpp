#include "display/screen/wayland/client_library.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>
#include <unordered_map>

#include <wayland-client.h>

#include "display/shared_library.h"

namespace tw::display::screen::wayland {

namespace {

// The library's entry points we call, found by name in it.
struct Api {
  wl_proxy* (*marshalArrayFlags)(wl_proxy*, uint32_t, const wl_interface*, uint32_t, uint32_t, wl_argument*);
  int (*addListener)(wl_proxy*, void (**)(void), void*);
  void (*destroy)(wl_proxy*);
  uint32_t (*getVersion)(wl_proxy*);
  const char* (*getClass)(wl_proxy*);
  void (*setUserData)(wl_proxy*, void*);
  void* (*getUserData)(wl_proxy*);
  wl_display* (*connect)(const char*);
  void (*disconnect)(wl_display*);
  int (*getFd)(wl_display*);
  int (*roundtrip)(wl_display*);
  int (*dispatchPending)(wl_display*);
  int (*prepareRead)(wl_display*);
  int (*readEvents)(wl_display*);
  void (*cancelRead)(wl_display*);
  int (*flush)(wl_display*);
  int (*getError)(wl_display*);
};

Api api;
bool loaded = false;
bool tried = false;

// The variadic request call needs the signatures of the proxy's interface.
// Version 1.21 gives only the interface's name (wl_proxy_get_class), so
// every interface a request makes a proxy of is noted under its name. Our
// interfaces are static and their names unique, so the table never goes
// stale: nothing in it belongs to one proxy or one connection, and proxies
// of connections made, closed and made again (or side by side) all find
// theirs.
std::unordered_map<std::string_view, const wl_interface*>& interfaces() {
  static std::unordered_map<std::string_view, const wl_interface*> map{
      {wl_display_interface.name, &wl_display_interface}};
  return map;
}

}  // namespace

bool loadClientLibrary() {
  if (tried) return loaded;
  tried = true;
  static SharedLibrary lib({"libwayland-client.so.0"});
  loaded = lib.bind(api.marshalArrayFlags, "wl_proxy_marshal_array_flags") &&
           lib.bind(api.addListener, "wl_proxy_add_listener") && lib.bind(api.destroy, "wl_proxy_destroy") &&
           lib.bind(api.getVersion, "wl_proxy_get_version") && lib.bind(api.getClass, "wl_proxy_get_class") &&
           lib.bind(api.setUserData, "wl_proxy_set_user_data") &&
           lib.bind(api.getUserData, "wl_proxy_get_user_data") && lib.bind(api.connect, "wl_display_connect") &&
           lib.bind(api.disconnect, "wl_display_disconnect") && lib.bind(api.getFd, "wl_display_get_fd") &&
           lib.bind(api.roundtrip, "wl_display_roundtrip") &&
           lib.bind(api.dispatchPending, "wl_display_dispatch_pending") &&
           lib.bind(api.prepareRead, "wl_display_prepare_read") &&
           lib.bind(api.readEvents, "wl_display_read_events") &&
           lib.bind(api.cancelRead, "wl_display_cancel_read") && lib.bind(api.flush, "wl_display_flush") &&
           lib.bind(api.getError, "wl_display_get_error");
  if (!loaded) std::fprintf(stderr, "tintwell: cannot use libwayland-client: %s\n", lib.error().c_str());
  return loaded;
}

}  // namespace tw::display::screen::wayland

using tw::display::screen::wayland::api;
using tw::display::screen::wayland::interfaces;

// The entry points the generated protocol code and wayland-client.h's
// inline requests call (wl_names.h gives them names of our own).
extern "C" {

// The arguments of a request, read as its signature says: a digit prefix
// is the version it came in, '?' marks a nullable argument; new_id is
// passed as a null placeholder, which the library fills in.
struct wl_proxy* wl_proxy_marshal_flags(struct wl_proxy* proxy, uint32_t opcode, const struct wl_interface* interface,
                                        uint32_t version, uint32_t flags, ...) {
  auto it = interfaces().find(api.getClass(proxy));
  if (it == interfaces().end()) return nullptr;
  const char* sig = it->second->methods[opcode].signature;
  constexpr int kMaxArgs = 20;  // the protocol's limit on a message's arguments
  wl_argument args[kMaxArgs] = {};
  va_list ap;
  va_start(ap, flags);
  int n = 0;
  for (const char* c = sig; *c && n < kMaxArgs; ++c) {
    switch (*c) {
      case 'i': args[n++].i = va_arg(ap, int32_t); break;
      case 'u': args[n++].u = va_arg(ap, uint32_t); break;
      case 'f': args[n++].f = va_arg(ap, wl_fixed_t); break;
      case 's': args[n++].s = va_arg(ap, const char*); break;
      case 'o': args[n++].o = va_arg(ap, struct wl_object*); break;
      case 'n': args[n++].o = va_arg(ap, struct wl_object*); break;
      case 'a': args[n++].a = va_arg(ap, struct wl_array*); break;
      case 'h': args[n++].h = va_arg(ap, int32_t); break;
      default: break;  // the version digits and '?'
    }
  }
  va_end(ap);
  if (interface) interfaces().emplace(interface->name, interface);
  return api.marshalArrayFlags(proxy, opcode, interface, version, flags, args);
}

int wl_proxy_add_listener(struct wl_proxy* proxy, void (**implementation)(void), void* data) {
  return api.addListener(proxy, implementation, data);
}

void wl_proxy_destroy(struct wl_proxy* proxy) { api.destroy(proxy); }

uint32_t wl_proxy_get_version(struct wl_proxy* proxy) { return api.getVersion(proxy); }
void wl_proxy_set_user_data(struct wl_proxy* proxy, void* data) { api.setUserData(proxy, data); }
void* wl_proxy_get_user_data(struct wl_proxy* proxy) { return api.getUserData(proxy); }

struct wl_display* wl_display_connect(const char* name) { return api.connect(name); }
void wl_display_disconnect(struct wl_display* d) { api.disconnect(d); }

int wl_display_get_fd(struct wl_display* d) { return api.getFd(d); }
int wl_display_roundtrip(struct wl_display* d) { return api.roundtrip(d); }
int wl_display_dispatch_pending(struct wl_display* d) { return api.dispatchPending(d); }
int wl_display_prepare_read(struct wl_display* d) { return api.prepareRead(d); }
int wl_display_read_events(struct wl_display* d) { return api.readEvents(d); }
void wl_display_cancel_read(struct wl_display* d) { api.cancelRead(d); }
int wl_display_flush(struct wl_display* d) { return api.flush(d); }
int wl_display_get_error(struct wl_display* d) { return api.getError(d); }

}  // extern "C"
