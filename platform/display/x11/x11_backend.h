// The X11 backend: libxcb, MIT-SHM where the server has it, the keyboard
// through libxkbcommon where it is installed.
#pragma once

#include <memory>

#include "display/backend.h"

namespace tw::display::x11 {

// Null when no X display can be opened; the reason is on stderr then.
std::unique_ptr<Backend> create();

}  // namespace tw::display::x11
