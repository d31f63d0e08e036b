// A window as the window manager keeps it. Every HWND names one of these in
// the handle table (kind Window). A top-level window owns the backing
// surface of its outer size; a child draws into its top-level's surface at
// its offset, so the surface is what the desktop shows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "display/backend.h"
#include "gdi/region.h"
#include "gdi/surface.h"
#include "kernel/handles.h"
#include "winapi.h"

namespace tw::user {

struct WindowClass;

class Window : public HandleObject {
 public:
  HWND hwnd = nullptr;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;  // children only
  HWND owner = nullptr;   // owned top-level windows (dialogs, menus)
  std::vector<HWND> children;  // top of the z-order first
  UINT_PTR id = 0;
  HINSTANCE instance = nullptr;
  std::string text;
  LONG_PTR userData = 0;
  std::vector<uint8_t> extra;  // cbWndExtra bytes
  HMENU menu = nullptr;        // the menu bar of a top-level window
  HMENU sysMenu = nullptr;     // its own copy of the system menu, once asked for

  // Geometry: the outer rectangle in the parent's client coordinates (in
  // screen coordinates for a top-level window), and the client rectangle
  // relative to the outer top-left.
  Rect rect;
  Rect client;

  bool visible = false;
  bool minimized = false;
  bool destroying = false;  // DestroyWindow has begun
  bool shownOnce = false;
  bool noActivate = false;  // menus and other popups never become active
  // The thread's awareness when the window was made (a child: its
  // parent's); its window procedure runs in it. The window manager keeps
  // every window's geometry in logical pixels and shows it stretched, as
  // the system does for a DPI-unaware window, whichever it is.
  DPI_AWARENESS_CONTEXT awareness = DPI_AWARENESS_CONTEXT_UNAWARE;

  // Painting: the update region in client coordinates, whether the
  // background must be erased first, whether the frame must be drawn.
  Region update;
  bool erase = false;
  bool internalPaint = false;
  bool frameDirty = false;
  // Its last WM_PAINT read the screen: a newer frame of the screen repaints it.
  bool showsScreen = false;

  // Top-level windows only.
  display::WindowId backendId = 0;
  Surface surface;
  Rect dirty;  // surface coordinates, not yet presented
  bool active = false;  // drawn as the active window

  bool isChild() const { return (style & WS_CHILD) != 0; }
  bool enabled() const { return (style & WS_DISABLED) == 0; }
  Size size() const { return {rect.width(), rect.height()}; }
  // Whether part of the window lies outside its client area: a frame.
  bool hasFrame() const { return client != Rect{0, 0, rect.width(), rect.height()}; }
  // The client area in its own coordinates, as update regions are kept.
  Rect clientBounds() const { return {0, 0, client.width(), client.height()}; }
};

// The live window a handle names, or null (SetLastError is the caller's).
// Inline: a repaint asks it some thousand times.
inline Window* findWindow(HWND hwnd) {
  return hwnd ? handles().get<Window>(hwnd, HandleKind::Window) : nullptr;
}
// The same, setting ERROR_INVALID_WINDOW_HANDLE when there is none.
Window* checkWindow(HWND hwnd);

}  // namespace tw::user
