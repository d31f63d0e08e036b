// Where the screen's pixels come from. A display backend reads the screen
// through one source, chosen once when it starts (chooseSource below): the
// X11 root where X can read it; on a Wayland session, where the root reads
// nothing, the compositor's capture protocol, then the desktop portal's
// screen cast, then its screenshot; else none, whose reads all fail.
//
// Coordinates are the X root's. Under XWayland the root spans the outputs'
// logical layout, so a source maps root points through that layout and
// gives one pixel per logical pixel at any output scale. Pixels are
// 0x00RRGGBB, rows top-down, as everywhere in the layer.
//
// A source may capture asynchronously (a compositor answers a capture at
// its next frame). What a caller may rely on:
// - read() never waits for a capture while the last finished frame covers
//   the rectangle and nothing has made it stale: a repaint paints from that
//   frame. It waits, at most kMaxWaitMs, only for a rectangle no frame
//   covers yet, or after markStale().
// - At most one capture is in flight (for each output, where the desktop
//   captures outputs one by one).
// - After a read, the source keeps watching that part of the screen: when a
//   frame that differs arrives, takeNewFrame() says so once, and the backend
//   has the windows that show the screen repainted.
// - markStale() (the backend calls it on a button release and a key press)
//   makes the next read wait for a frame whose capture began after the
//   call: a pick never reads the screen as it was before the user's action.
//   If no such frame comes in time, the read fails rather than give an
//   older one.
// - pollFd() and dispatch() let the backend's event wait service captures:
//   the backend polls pollFd() for reading beside its own descriptors, and
//   every pollFd() that returned one is followed by exactly one dispatch().
//
// All calls come from the program's thread. A source that works on a thread
// of its own hands frames over through the descriptor it gives pollFd().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "gdi/geometry.h"

namespace tw::display::screen {

class ScreenSource {
 public:
  virtual ~ScreenSource() = default;

  // The route's name, as TINTWELL_SCREEN names it: "x11", "capture",
  // "screencast", "screenshot"; "none" for the source that reads nothing.
  virtual const char* name() const = 0;

  // Reads r into dst, r.width() * r.height() pixels; whatever lies off the
  // screen reads black (0). False when the source has no pixels for r (no
  // route, the desktop refused, no frame in time): dst is then unchanged.
  virtual bool read(const Rect& r, uint32_t* dst) = 0;

  // A descriptor for the backend to poll for reading, or -1 when there is
  // nothing to wait for. May send the source's queued requests.
  virtual int pollFd() { return -1; }
  // After the poll that followed pollFd(): readable says whether the
  // descriptor was. Takes in what arrived.
  virtual void dispatch(bool readable) {}

  // True once for each frame that arrived since the last call and differs
  // from what the last read could have shown.
  virtual bool takeNewFrame() { return false; }

  // The user acted: reads from now on need a frame begun after this call
  // (a route whose frames are asked for may apply it only to reads of a
  // part of the screen not read before the call).
  virtual void markStale() {}

  // What the user should be told about the screen, once; empty when there
  // is nothing new. Asked after each dispatch().
  virtual std::string takeNotice() { return {}; }

  // True while the desktop may be showing a dialog about reading the
  // screen. Desktops that cannot make it belong to our window (KDE
  // Plasma's portal takes no X11 parent) leave it below a topmost panel
  // unless the panel steps down meanwhile. Asked after each dispatch().
  virtual bool asking() const { return false; }

  // The longest a read waits for a frame: a few frames at 60 Hz.
  static constexpr int kMaxWaitMs = 100;
};

// What a route's constructor gets from the backend.
struct SourceContext {
  // The X11 root source. With probe set, null unless a 1x1 read of the root
  // succeeds (every X server; no compositor's XWayland).
  std::function<std::unique_ptr<ScreenSource>(bool probe)> x11;
  // The X root's size, which a whole-screen shot is mapped onto; may be
  // empty.
  std::function<Size()> rootSize;
  // The window a desktop's dialog about reading the screen belongs to, as
  // the desktop portal names a parent window ("x11:<hex XID>"); may be
  // empty, or give "" while the program has no window.
  std::function<std::string()> parentWindow;
};

// A route to the screen: its name and its constructor, which returns null
// when the route does not work here (the reason, if worth telling, goes to
// stderr from the caller's message).
struct Route {
  const char* name;
  std::unique_ptr<ScreenSource> (*make)(const SourceContext&);
};

// The routes tried after the X11 root, in the order of preference. Every
// route lives in routes.cpp's table: a new one is one line there.
std::span<const Route> waylandRoutes();

// Chooses the source: TINTWELL_SCREEN=x11|capture|screencast|screenshot
// forces one; otherwise the X11 root where its probe succeeds, else (with
// WAYLAND_DISPLAY set) the first Wayland route that works. Never null: when
// nothing works it is the "none" source, and the notice below has been
// written to stderr.
std::unique_ptr<ScreenSource> chooseSource(const SourceContext& ctx);

// A source that reads nothing: every read fails.
std::unique_ptr<ScreenSource> makeNoneSource();

// What the user is told, once, when no route reads the screen.
const char* unreadableNotice();

}  // namespace tw::display::screen
