// What the ScreenCast portal's Start response says about the streams.
#pragma once

#include <cstdint>

#include "display/screen/portal/dbus_value.h"
#include "gdi/geometry.h"

namespace tw::display::screen::portal {

// The first stream of a Start response's results: its PipeWire node and
// the part of the root it shows (its position and size in the
// compositor's logical layout, which XWayland's root shares). area is
// empty when the portal gives no usable size; a size without a position is
// taken to start at the origin. False when there is no stream.
bool firstStream(const DBusValue& results, uint32_t& node, Rect& area);

}  // namespace tw::display::screen::portal
