// The compositor's own capture protocol, over a Wayland connection of ours:
// wlroots' screen copy (version 2 and later: captures of an output's region,
// and copy_with_damage, which answers only once that region has changed).
//
// Root points are mapped to outputs through xdg_output's logical layout,
// which XWayland's root follows; a region of an output with scale 2 comes
// back as a buffer of twice the size, of which we take one pixel per
// logical pixel. A rectangle across outputs is read from each of them; what
// lies on none is off the screen and reads black.
#pragma once

#include <memory>

#include "display/screen/screen_source.h"

namespace tw::display::screen::wayland {

// Null unless WAYLAND_DISPLAY names a compositor that offers screen copy and
// a first capture through it succeeds.
std::unique_ptr<ScreenSource> makeCaptureSource(const SourceContext& ctx);

}  // namespace tw::display::screen::wayland
