// One of our top-level windows as an X window: created at its exact outer
// size without the window manager's frame (we draw our own), with the
// properties a desktop reads before the first map, and the image of what it
// last presented, from which Expose is answered.
#pragma once

#include <memory>
#include <string>

#include "display/x11/connection.h"
#include "display/x11/image_buffer.h"

namespace tw::display::x11 {

class X11Window {
 public:
  // owner: the X window a dialog is transient for (0: none).
  X11Window(Connection& c, const WindowSpec& desc, xcb_window_t owner, xcb_cursor_t cursor);
  ~X11Window();
  X11Window(const X11Window&) = delete;
  X11Window& operator=(const X11Window&) = delete;

  xcb_window_t xid() const { return xid_; }
  WindowRole role() const { return role_; }
  bool topmost() const { return topmost_; }
  // A topmost window steps below others' windows (down) and back: the
  // window manager is asked to drop or restore its "above" state.
  void stepDown(bool down);
  const Rect& frame() const { return frame_; }

  void setTitle(const std::string& utf8);
  void moveTo(const Rect& frame);
  // The sequence number of our last move: configure events older than it
  // describe a place we have already left.
  unsigned moveSerial() const { return moveSerial_; }
  // The desktop moved or resized the window; true when that changed frame().
  bool noteConfigured(const Rect& frame);

  // Asks for the map, which goes out with the window's first picture
  // (sendPresented), so that the window appears drawn rather than empty.
  void show();
  bool mapDue() const { return mapDue_; }
  void hide();
  void iconify();
  // Map state as the server reports it.
  void noteMapped();
  // True when the unmap came from the desktop (iconify), not from hide().
  bool noteUnmapped();
  bool visible() const { return mapped_; }
  // Mapped, or asked to be: the server has not reported the map yet.
  bool shown() const { return mapped_ || mapping_; }
  // Mapped or asked to be, and not asked to hide since: with no window
  // manager, what the server makes of a request that follows ours.
  bool showing() const { return shown() && !withdrawn_; }
  // The desktop knows it: its map has gone out and it was not hidden since
  // (an iconified window still shows in a taskbar). Changes to a window the
  // desktop does not know yet need not be flushed.
  bool mapSent() const { return !withdrawn_ && !mapDue_; }
  bool minimized() const { return minimized_; }
  // A map that the desktop did on its own (restore from an icon).
  bool restoredByDesktop() const { return restoredByDesktop_; }

  void setParent(xcb_window_t parent) { parent_ = parent; }
  xcb_window_t parent() const { return parent_; }

  // Takes the part dirty of the surface; it is shown by sendPresented.
  void present(const Surface& surface, const Rect& dirty);
  // Puts everything presented since the last call, as one part, after the
  // map if that is due.
  void sendPresented();
  // Gives the window's image its shared segment, if it has none yet (see
  // ImageBuffer::makeStage).
  void prepareSegment() {
    if (image_) image_->makeStage();
  }
  // What present took and sendPresented has still to show, on the screen.
  Rect unsentOnScreen() const;
  // Whether a put the server took after the request of this serial covered
  // r: an exposure it reported before that put needs no answer (the one a
  // map with its first picture brings).
  bool putAfter(const Rect& r, unsigned serial) const;
  // Exposures gather until the queue is drained; then the gathered part is
  // shown again once, from the image, without waiting for the server.
  // Returns false when nothing was exposed since the last flush.
  bool noteExposed(const Rect& r);
  Rect flushExposed();

 private:
  void setSizeHints();
  void setState();
  void setIcon(const IconImage& icon);
  void sendAbove(bool on = true);

  Connection& conn_;
  xcb_window_t xid_ = 0;
  xcb_window_t parent_ = 0;
  xcb_gcontext_t gc_ = 0;
  WindowRole role_;
  bool steppedDown_ = false;
  bool topmost_;
  void sendMap();

  Rect frame_;
  unsigned moveSerial_ = 0;
  std::unique_ptr<ImageBuffer> image_;
  Rect exposed_{};
  Rect unsent_{};
  Rect lastPut_{};  // the part the last put of presentations showed
  unsigned lastPutSerial_ = 0;  // the sequence number of its (first) request
  bool withdrawn_ = true;   // never mapped, or hidden: the desktop forgot it
  bool mapped_ = false;
  bool hiding_ = false;     // our own unmap is on its way
  bool mapping_ = false;    // our own map is on its way
  bool mapDue_ = false;     // asked for by show(), not yet sent
  bool minimized_ = false;
  bool restoredByDesktop_ = false;
};

}  // namespace tw::display::x11
