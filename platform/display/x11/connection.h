// The connection to the X server and what the backend learns about it once:
// the screen, the visual and its pixel layout, the extensions, the atoms.
#pragma once

#include <memory>
#include <vector>

#include "display/x11/atoms.h"
#include "display/x11/pixel_format.h"
#include "display/x11/xlib.h"

namespace tw::display::x11 {

class Connection {
 public:
  // Null when no display opens; the reason is then on stderr.
  static std::unique_ptr<Connection> open();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Display* display() const { return dpy_; }
  ::Window root() const { return root_; }
  Visual* visual() const { return visual_; }
  int depth() const { return depth_; }
  const PixelFormat& format() const { return format_; }
  // The start's atoms (their answers are taken at the first call).
  const Atoms& atoms();
  // The same with the window manager's and the rarer windows' atoms
  // interned (a round trip, once): the way to those.
  const Atoms& laterAtoms();
  // The same with the clipboard's atoms interned (a round trip, once): the
  // clipboard's own way to them.
  const Atoms& clipboardAtoms();
  int fd() const { return ConnectionNumber(dpy_); }

  // The root window's size, kept current from its ConfigureNotify.
  Size rootSize() const { return rootSize_; }
  void setRootSize(Size s) { rootSize_ = s; }
  Rect rootBounds() const { return {0, 0, rootSize_.width, rootSize_.height}; }
  // Asks the server again (after a failed read of the root).
  void refreshRootSize();

  // Whether MIT-SHM serves us (ShmSegment): the server has it, asked as the
  // connection opened, and its pixels are our surfaces' words.
  bool hasShm();
  // The extension's opcode, once hasShm() has said true.
  int shmOpcode() const { return shmOpcode_; }
  // A shared-memory attach failed (a remote server): use core requests.
  void disableShm() { shm_ = false; shmAsked_ = true; }

  // Whether a core read of the root works here (a Wayland session's
  // XWayland refuses it): the answer to the probe sent as the connection
  // opened, or to a new one once that was taken.
  bool rootReadable();

  // A server timestamp, for when no input event has given one yet: a
  // zero-length append to a property of w, which must select PropertyChange.
  Time serverTime(::Window w);

 private:
  Connection() = default;
  unsigned askProbe();

  Display* dpy_ = nullptr;
  int screen_ = 0;
  ::Window root_ = 0;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  PixelFormat format_;
  xcb_connection_t* xcb_ = nullptr;  // the same connection's XCB side
  Atoms atoms_{};
  AtomRequest startAtoms_;
  unsigned probe_ = 0;  // the probe's sequence, until its answer is taken
  bool clipboardAtoms_ = false;
  bool laterAtoms_ = false;
  Size rootSize_;
  unsigned shmQuery_ = 0;  // the extension's query, until its answer is taken
  int shmOpcode_ = 0;
  bool shm_ = false;
  bool shmAsked_ = false;
};

}  // namespace tw::display::x11
