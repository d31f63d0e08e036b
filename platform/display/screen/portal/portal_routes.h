// The desktop portal's two routes to the screen, as screen sources.
#pragma once

#include <memory>

#include "display/screen/screen_source.h"

namespace tw::display::screen::portal {

// ScreenCast: a live stream of one monitor, open while the program picks.
// Unless forced by TINTWELL_SCREEN, a screen cast that does not work here
// falls back to Screenshot; one the user declines or ends does not.
std::unique_ptr<ScreenSource> makeScreenCastSource(const SourceContext& ctx);

// Screenshot: frozen frames, a new shot for each move of the sample point.
std::unique_ptr<ScreenSource> makeScreenshotSource(const SourceContext& ctx);

}  // namespace tw::display::screen::portal
