// The one place the X11 backend includes Xlib. Xlib defines macros such as
// None, KeyPress, ButtonPress and Expose that collide with names of the
// backend interface, so the interface is read first and the colliding names
// get aliases here that stay usable after the macros exist.
#pragma once

#include "display/backend.h"

namespace tw::display::x11::ev {
inline constexpr EventType pointerMove = EventType::PointerMove;
inline constexpr EventType buttonPress = EventType::ButtonPress;
inline constexpr EventType buttonRelease = EventType::ButtonRelease;
inline constexpr EventType keyPress = EventType::KeyPress;
inline constexpr EventType keyRelease = EventType::KeyRelease;
inline constexpr EventType closeRequest = EventType::CloseRequest;
inline constexpr EventType expose = EventType::Expose;
inline constexpr EventType focusIn = EventType::FocusIn;
inline constexpr EventType focusOut = EventType::FocusOut;
inline constexpr EventType grabLost = EventType::GrabLost;
inline constexpr EventType windowMoved = EventType::WindowMoved;
inline constexpr EventType minimized = EventType::Minimized;
inline constexpr EventType restored = EventType::Restored;
inline constexpr EventType screenChanged = EventType::ScreenChanged;
inline constexpr Button noButton = Button::None;
}  // namespace tw::display::x11::ev

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
