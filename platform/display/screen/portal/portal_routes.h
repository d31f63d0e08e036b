// The desktop portal's two routes to the screen, as screen sources.
#pragma once

#include <memory>

#include "display/screen/screen_source.h"

namespace tw::display::screen::portal {

// ScreenCast: a live stream of one monitor. Unless forced by
// TINTWELL_SCREEN, a screen cast the desktop refuses later (the user
// declines the dialog, or ends the share) falls back to Screenshot.
std::unique_ptr<ScreenSource> makeScreenCastSource(const SourceContext& ctx);

// Screenshot: frozen frames, a new shot after each user action.
std::unique_ptr<ScreenSource> makeScreenshotSource(const SourceContext& ctx);

}  // namespace tw::display::screen::portal
