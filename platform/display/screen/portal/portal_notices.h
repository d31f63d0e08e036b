// What the user is told when a portal route gives no pixels: the portal's
// answer in plain words, and what to do about it. Short lines: the message
// box does not wrap.
#pragma once

#include <string>

#include "display/screen/portal/portal_source.h"

namespace tw::display::screen::portal {

// The screen cast or the screenshot was refused (state Refused).
std::string refusalNotice(bool screenshot, PortalSource::Answer answer, bool atOnce);

// The last portal route does not work here: why, as the portal answered.
std::string failureNotice(const std::string& why);

}  // namespace tw::display::screen::portal
