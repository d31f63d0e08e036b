// The table of the Wayland routes to the screen, in the order they are
// tried when X cannot read the root.
#include <vector>

#include "display/screen/screen_source.h"
#if TW_HAVE_WAYLAND
#include "display/screen/wayland/capture_source.h"
#endif
#if TW_HAVE_PORTAL
#include "display/screen/portal/portal_routes.h"
#endif

namespace tw::display::screen {

std::span<const Route> waylandRoutes() {
  static const std::vector<Route> routes = {
#if TW_HAVE_WAYLAND
      {"capture", wayland::makeCaptureSource},
#endif
#if TW_HAVE_PORTAL
      {"screencast", portal::makeScreenCastSource},
      {"screenshot", portal::makeScreenshotSource},
#endif
  };
  return routes;
}

}  // namespace tw::display::screen
