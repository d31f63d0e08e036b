// libwayland-client, loaded when a Wayland route is first tried. The rest of
// this folder calls the library's usual API (wayland-client.h and the
// generated protocol headers); those calls reach the loaded library
// through the entry points client_library.cpp defines.
#pragma once

namespace tw::display::screen::wayland {

// Loads the library once. False when it is not installed or lacks an entry
// point we use (the reason is then on stderr); the API must not be called.
bool loadClientLibrary();

}  // namespace tw::display::screen::wayland
