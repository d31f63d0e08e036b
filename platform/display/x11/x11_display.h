// The X11 backend: our windows, input, the pointer, the cursor, the screen
// and the clipboard over one connection (libxcb).
#pragma once

#include <bitset>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <unordered_map>

#include "display/x11/clipboard.h"
#include "display/x11/connection.h"
#include "display/x11/cursor_cache.h"
#include "display/x11/keyboard.h"
#include "display/screen/screen_source.h"
#include "display/x11/restack_budget.h"
#include "display/x11/root_source.h"
#include "display/x11/window_manager_watch.h"
#include "display/x11/x11_window.h"

namespace tw::display::x11 {

class X11Display final : public Backend, private EventWaiter {
 public:
  explicit X11Display(std::unique_ptr<Connection> conn);
  ~X11Display() override;

  const char* name() const override { return "x11"; }

  Size screenSize() override { return conn_->rootSize(); }
  bool readScreen(const Rect& r, uint32_t* dst) override;

  WindowId createWindow(const WindowSpec& desc) override;
  void destroyWindow(WindowId w) override;
  void showWindow(WindowId w, bool visible) override;
  void moveWindow(WindowId w, const Rect& frame) override;
  void setTitle(WindowId w, const std::string& title) override;
  void raiseWindow(WindowId w) override;
  void minimizeWindow(WindowId w) override;
  void focusWindow(WindowId w) override;
  void present(WindowId w, const Surface& surface, const Rect& dirty) override;
  // Puts what every window presented since the last time (the layer
  // presents each drawing call; the server gets one put per window).
  void sendPresentations();
  // Maps the windows shown since, each with its picture so far, at once.
  void sendDueMaps();
  // Makes the shared segments due (windows new or resized, the screen
  // reader's); whether it asked the server anything.
  bool prepareSegments();
  bool beginSystemMove(WindowId w, Point p) override;

  bool waitEvent(Event& out, int timeoutMs) override;
  void wake() override;

  Point pointerPosition() override;
  void warpPointer(Point p) override;
  void setCursor(const IconImage* cursor) override;
  bool grabPointer(WindowId w) override;
  void ungrabPointer() override;

  void offerClipboard(const ClipboardOffer& offer) override;
  bool fetchClipboardText(std::string& out) override;

  void shutdown() override;

  // The route the screen is read through ("x11", "capture", ..., "none").
  const char* screenRoute() { return source() ? source_->name() : "none"; }

  // For tests: the X window that shows w (0 if none).
  xcb_window_t xidOf(WindowId w) const;
  xcb_window_t clipboardWindow() const { return clipboard_ ? clipboard_->helper() : 0; }
  // For tests: a round trip, after which the server has taken all we sent.
  void sync() {
    if (conn_) conn_->sync();
  }

 private:
  // EventWaiter: the clipboard's waits for its replies.
  EventPtr waitFor(const std::function<bool(const xcb_generic_event_t&)>& match, int timeoutMs) override;
  // Moves what the connection has (read from the socket first, with
  // fromSocket) into queue_; whether anything came.
  bool takeEvents(bool fromSocket);
  // A server timestamp, for when no input event has given one yet: a
  // zero-length append to a property of the clipboard's window, whose
  // PropertyNotify carries the time; 0 when none came in time.
  xcb_timestamp_t serverTime();

  X11Window* find(WindowId w) const;
  WindowId idOf(xcb_window_t xid) const;
  // Lets the screen source take in what arrived; a newer frame becomes
  // ScreenUpdated.
  void serviceSource(bool readable);
  // Handles one X event; what the layer must hear of goes to pending_.
  void dispatch(const xcb_generic_event_t& e);
  void onMotion(const xcb_motion_notify_event_t& e);
  void onKey(const xcb_key_press_event_t& e, bool press);
  void onConfigure(const xcb_configure_notify_event_t& e, bool sent);
  void onRootChild(xcb_window_t child, bool overrideRedirect);
  void onError(const xcb_generic_error_t& e);
  bool isTopmost(xcb_window_t other);
  // What the events asked for that waits until the queue is drained:
  // showing exposed parts again and restacking over other clients, once
  // for a whole burst of events, not once for each.
  void settle();
  void settleStacking();
  void push(Event e) { pending_.push_back(e); }
  void noteTime(xcb_timestamp_t t, bool input);
  xcb_timestamp_t eventTime() const { return lastTime_ ? lastTime_ : XCB_CURRENT_TIME; }
  // Without a window manager nothing keeps topmost windows above the rest.
  void restackOurs();
  // What showing and focusing a window asks of the window manager (or,
  // without one, of us) while it is not yet known whether one runs: that
  // question is a round trip, which the first frame need not wait for. It
  // is asked once the program waits, after its frames have gone out.
  void finishShowing();
  // The screen's source, chosen at its first use; null once shut down.
  screen::ScreenSource* source();
  // The root source keeps its last small read until the screen may have
  // changed: the program waited, or one of our windows changed there.
  void forgetRead() {
    if (root_) root_->forget();
  }
  void forgetRead(const Rect& screenPart) {
    if (root_) root_->forget(screenPart);
  }

  // Everything below talks through conn_ and goes before it (shutdown).
  std::unique_ptr<Connection> conn_;
  std::unique_ptr<screen::ScreenSource> source_;
  RootSource* root_ = nullptr;  // source_, when it is the X11 root
  bool sourceAsking_ = false;  // our topmost windows stepped down for the desktop's dialog
  bool tellUnreadable_ = false;  // ScreenUnreadable is still to be delivered
  bool restackShown_ = false;    // finishShowing: a window was shown
  WindowId focusShown_ = 0;      // finishShowing: the window to focus
  std::unique_ptr<CursorCache> cursors_;
  std::unique_ptr<Keyboard> keyboard_;  // made at the first key
  std::unique_ptr<Clipboard> clipboard_;
  std::unique_ptr<WindowManagerWatch> wm_;
  std::map<WindowId, std::unique_ptr<X11Window>> windows_;
  std::unordered_map<xcb_window_t, WindowId> byXid_;
  WindowId nextId_ = 1;
  std::deque<Event> pending_;
  // Events read from the connection and not yet handled, oldest first.
  std::deque<EventPtr> queue_;
  std::vector<WindowId> exposed_;
  // Other clients' windows shown or restacked since the last settle.
  std::vector<xcb_window_t> foreignShown_;
  bool foreignOverflow_ = false;
  RestackBudget restackBudget_;
  int wakePipe_[2] = {-1, -1};

  xcb_timestamp_t lastTime_ = 0;       // of any event that carries one
  xcb_timestamp_t lastInputTime_ = 0;  // of the last key or button event
  xcb_cursor_t cursor_ = 0;
  WindowId grabbing_ = 0;
  bool mapsDue_ = false;  // a window shown whose map has not gone out
  bool segmentsDue_ = true;
  unsigned grabSerial_ = 0;
  std::bitset<256> keysDown_;
  std::bitset<256> composed_;  // keys held that went into a compose sequence
  bool shutDown_ = false;
};

}  // namespace tw::display::x11
