#include "display/x11/x11_display.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "display/x11/root_source.h"

namespace tw::display::x11 {

namespace {

void raise(xcb_connection_t* c, xcb_window_t w) {
  const uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(c, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
}

}  // namespace

X11Display::X11Display(std::unique_ptr<Connection> conn) : conn_(std::move(conn)) {
  cursors_ = std::make_unique<CursorCache>(*conn_);
  wm_ = std::make_unique<WindowManagerWatch>(*conn_);
  clipboard_ = std::make_unique<Clipboard>(*conn_, static_cast<EventWaiter&>(*this));
  cursor_ = cursors_->get(nullptr);
  // The root's own size, other clients' maps and restacks (to keep topmost
  // windows above without a window manager) and a window manager's arrival.
  // No flush: this goes out with the first request that needs an answer
  // or the first wait, as a new window does.
  const uint32_t events =
      XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(conn_->xcb(), conn_->root(), XCB_CW_EVENT_MASK, &events);
  if (pipe2(wakePipe_, O_NONBLOCK | O_CLOEXEC) != 0) wakePipe_[0] = wakePipe_[1] = -1;
}

X11Display::~X11Display() {
  shutdown();
  for (int fd : wakePipe_)
    if (fd >= 0) close(fd);
}

void X11Display::shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  clipboard_->handOver(lastInputTime_ ? lastInputTime_ : XCB_CURRENT_TIME);
  if (grabbing_) xcb_ungrab_pointer(conn_->xcb(), XCB_CURRENT_TIME);
  grabbing_ = 0;
  windows_.clear();
  byXid_.clear();
  clipboard_.reset();
  wm_.reset();
  cursors_.reset();
  keyboard_.reset();
  root_ = nullptr;
  source_.reset();
  conn_->sync();
  conn_.reset();
  pending_.clear();
  queue_.clear();
}

X11Window* X11Display::find(WindowId w) const {
  auto it = windows_.find(w);
  return it == windows_.end() ? nullptr : it->second.get();
}

WindowId X11Display::idOf(xcb_window_t xid) const {
  auto it = byXid_.find(xid);
  return it == byXid_.end() ? 0 : it->second;
}

xcb_window_t X11Display::xidOf(WindowId w) const {
  X11Window* win = find(w);
  return win ? win->xid() : 0;
}

// --- the screen ---

// Chosen at the first need (the first read, or the first wait): the probe
// of the root sent as the connection opened has had its answer meanwhile.
screen::ScreenSource* X11Display::source() {
  if (source_ || !conn_) return source_.get();
  screen::SourceContext sources;
  sources.x11 = [this](bool probe) { return RootSource::create(*conn_, probe); };
  sources.rootSize = [this] {
    const Rect b = conn_->rootBounds();
    return Size{b.width(), b.height()};
  };
  // Our main window, for the desktop's dialogs about reading the screen.
  sources.parentWindow = [this]() -> std::string {
    for (auto& [id, win] : windows_)
      if (win->role() == WindowRole::Normal) {
        char handle[32];
        std::snprintf(handle, sizeof handle, "x11:%lx", static_cast<unsigned long>(win->xid()));
        return handle;
      }
    return "";
  };
  source_ = screen::chooseSource(sources);
  root_ = dynamic_cast<RootSource*>(source_.get());
  tellUnreadable_ = std::string_view(source_->name()) == "none";
  return source_.get();
}

bool X11Display::readScreen(const Rect& r, uint32_t* dst) {
  if (r.empty()) return true;
  if (!conn_ || !source()) return false;
  // Our own windows and pixels there must be on the screen before it is read.
  for (auto& [id, win] : windows_)
    if (!win->unsentOnScreen().intersect(r).empty() || (win->mapDue() && !win->frame().intersect(r).empty()))
      win->sendPresented();
  return source_->read(r, dst);
}

void X11Display::serviceSource(bool readable) {
  source_->dispatch(readable);
  if (source_->asking() != sourceAsking_) {
    sourceAsking_ = !sourceAsking_;
    for (auto& [id, win] : windows_) win->stepDown(sourceAsking_);
  }
  std::string notice = source_->takeNotice();
  if (!notice.empty()) {
    Event e;
    e.type = EventType::ScreenNotice;
    e.text = std::move(notice);
    push(e);
  }
  if (source_->takeNewFrame()) {
    Event e;
    e.type = EventType::ScreenUpdated;
    push(e);
  }
}

void X11Display::sendPresentations() {
  for (auto& [id, win] : windows_) win->sendPresented();
  mapsDue_ = false;
}

bool X11Display::prepareSegments() {
  if (!segmentsDue_) return false;
  segmentsDue_ = false;
  for (auto& [id, win] : windows_) win->prepareSegment();
  if (root_) root_->prepare();
  return true;
}

void X11Display::sendDueMaps() {
  if (!mapsDue_) return;
  mapsDue_ = false;
  for (auto& [id, win] : windows_)
    if (win->mapDue()) win->sendPresented();
  conn_->flush();
}

// --- windows ---

WindowId X11Display::createWindow(const WindowSpec& desc) {
  if (!conn_) return 0;
  X11Window* owner = find(desc.owner);
  auto win = std::make_unique<X11Window>(*conn_, desc, owner ? owner->xid() : 0, cursor_);
  const WindowId id = nextId_++;
  byXid_[win->xid()] = id;
  windows_[id] = std::move(win);
  segmentsDue_ = true;
  // No flush: nothing shows the window before its map, which is flushed.
  // Every write wakes the server, and a start's would each cost it a wake.
  return id;
}

void X11Display::destroyWindow(WindowId w) {
  X11Window* win = find(w);
  if (!win) return;
  forgetRead();
  if (grabbing_ == w) ungrabPointer();
  byXid_.erase(win->xid());
  windows_.erase(w);
  // Its events still queued would name a window that no longer exists.
  std::erase_if(pending_, [w](const Event& e) { return e.window == w; });
}

void X11Display::showWindow(WindowId w, bool visible) {
  X11Window* win = find(w);
  if (!win) return;
  forgetRead();
  if (visible) {
    // No flush: the map goes out with the window's first picture, when the
    // program next looks for input or waits for it.
    win->show();
    mapsDue_ = true;
    if (!wm_->known())
      restackShown_ = true;
    else if (!wm_->running())
      restackOurs();
    return;
  }
  win->hide();
  conn_->flush();
}

void X11Display::moveWindow(WindowId w, const Rect& frame) {
  if (X11Window* win = find(w)) {
    forgetRead();
    win->moveTo(frame);
    segmentsDue_ = true;  // a new size is a new image
    if (win->mapSent()) conn_->flush();
  }
}

void X11Display::setTitle(WindowId w, const std::string& title) {
  if (X11Window* win = find(w)) {
    win->setTitle(title);
    if (win->mapSent()) conn_->flush();
  }
}

void X11Display::raiseWindow(WindowId w) {
  X11Window* win = find(w);
  if (!win) return;
  forgetRead();
  raise(conn_->xcb(), win->xid());
  // A window not yet shown is restacked when it is (showWindow): asking
  // about a window manager now would cost a round trip before its map.
  if (win->shown() && !wm_->known())
    restackShown_ = true;
  else if (win->shown() && !wm_->running())
    restackOurs();
  // A window whose map is still due is raised along with its map.
  if (win->mapSent()) conn_->flush();
}

void X11Display::restackOurs() {
  xcb_connection_t* c = conn_->xcb();
  // Topmost windows first, then what belongs above them: dialogs (transient
  // for the panel) and popups. A window just shown counts although its
  // MapNotify is still to come, or a new dialog would end up below the panel.
  bool anyTopmost = false;
  for (auto& [id, win] : windows_)
    if (win->shown() && win->topmost() && win->role() == WindowRole::Normal) {
      raise(c, win->xid());
      anyTopmost = true;
    }
  if (!anyTopmost) return;
  for (auto& [id, win] : windows_)
    if (win->shown() && win->role() != WindowRole::Normal) raise(c, win->xid());
}

void X11Display::minimizeWindow(WindowId w) {
  if (X11Window* win = find(w)) {
    forgetRead();
    win->iconify();
    conn_->flush();
  }
}

void X11Display::finishShowing() {
  if (!restackShown_ && !focusShown_) return;
  const WindowId focus = focusShown_;
  if (restackShown_ && !wm_->running()) restackOurs();
  restackShown_ = false;
  focusShown_ = 0;
  if (focus) focusWindow(focus);
  conn_->flush();
}

void X11Display::focusWindow(WindowId w) {
  X11Window* win = find(w);
  if (!win) return;
  if (!wm_->known()) {
    focusShown_ = w;
    return;
  }
  // Only a window the server shows takes the focus.
  if (win->mapDue()) win->sendPresented();
  const Atoms& a = conn_->laterAtoms();
  if (wm_->supports(a._NET_ACTIVE_WINDOW)) {
    // Under a window manager activation is its business: ask it (a normal
    // application, the time of the last event).
    conn_->askWindowManager(win->xid(), a._NET_ACTIVE_WINDOW, 1, eventTime());
  } else if (win->showing()) {
    // Without a window manager our windows are children of the root, so
    // one mapped is viewable, and the server takes our map before this
    // request: no need to ask it (a round trip before the first frame).
    xcb_set_input_focus(conn_->xcb(), XCB_INPUT_FOCUS_PARENT, win->xid(), eventTime());
  }
  conn_->flush();
}

void X11Display::present(WindowId w, const Surface& surface, const Rect& dirty) {
  X11Window* win = find(w);
  if (!win) return;
  // A read of the screen that follows sees the new pixels.
  forgetRead(dirty.offset(win->frame().left, win->frame().top));
  win->present(surface, dirty);
}

bool X11Display::beginSystemMove(WindowId w, Point p) {
  X11Window* win = find(w);
  if (!win) return false;
  const Atoms& a = conn_->laterAtoms();
  if (!wm_->supports(a._NET_WM_MOVERESIZE)) return false;
  // The window manager cannot grab the pointer while we hold it.
  xcb_ungrab_pointer(conn_->xcb(), eventTime());
  grabbing_ = 0;
  // Move (8) with the left button, as a normal application.
  conn_->askWindowManager(win->xid(), a._NET_WM_MOVERESIZE, static_cast<uint32_t>(p.x), static_cast<uint32_t>(p.y), 8,
                          XCB_BUTTON_INDEX_1, 1);
  conn_->flush();
  return true;
}

// --- the pointer ---

Point X11Display::pointerPosition() {
  if (!conn_) return {};
  const auto p = conn_->await<xcb_query_pointer_reply_t>(xcb_query_pointer(conn_->xcb(), conn_->root()));
  return p ? Point{p->root_x, p->root_y} : Point{};
}

void X11Display::warpPointer(Point p) {
  if (!conn_) return;
  xcb_warp_pointer(conn_->xcb(), XCB_WINDOW_NONE, conn_->root(), 0, 0, 0, 0, static_cast<int16_t>(p.x),
                   static_cast<int16_t>(p.y));
  conn_->flush();
}

namespace {
constexpr uint16_t kGrabEvents =
    XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
}  // namespace

void X11Display::setCursor(const IconImage* cursor) {
  if (!conn_) return;
  const xcb_cursor_t c = cursors_->get(cursor);
  if (c == cursor_) return;
  cursor_ = c;
  for (auto& [id, win] : windows_) xcb_change_window_attributes(conn_->xcb(), win->xid(), XCB_CW_CURSOR, &c);
  if (grabbing_) xcb_change_active_pointer_grab(conn_->xcb(), c, XCB_CURRENT_TIME, kGrabEvents);
  // No flush: the change goes out with the rest when the program next waits.
}

bool X11Display::grabPointer(WindowId w) {
  X11Window* win = find(w);
  if (!win) return false;
  const xcb_grab_pointer_cookie_t cookie =
      xcb_grab_pointer(conn_->xcb(), 0, win->xid(), kGrabEvents, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                       XCB_WINDOW_NONE, cursor_, eventTime());
  grabSerial_ = cookie.sequence;
  const auto r = conn_->await<xcb_grab_pointer_reply_t>(cookie);
  const bool ok = r && r->status == XCB_GRAB_STATUS_SUCCESS;
  grabbing_ = ok ? w : 0;
  return ok;
}

void X11Display::ungrabPointer() {
  if (!conn_) return;
  grabbing_ = 0;
  // No flush: the end of the grab goes out with what the release makes the
  // program show, in one write, so the server wakes once for both.
  xcb_ungrab_pointer(conn_->xcb(), XCB_CURRENT_TIME);
}

// --- the clipboard ---

void X11Display::offerClipboard(const ClipboardOffer& offer) {
  if (!conn_) return;
  // Ownership takes the time of the input that caused the copy, never
  // CurrentTime; before any input a timestamp is asked of the server.
  const xcb_timestamp_t t = lastInputTime_ ? lastInputTime_ : serverTime();
  clipboard_->offer(offer, t);
  // Another program took the clipboard after our last input (the server
  // refuses an older time): the copy is still the user's latest wish.
  if (!clipboard_->owns() && lastInputTime_) {
    if (const xcb_timestamp_t now = serverTime()) clipboard_->offer(offer, now);
  }
  conn_->flush();
}

bool X11Display::fetchClipboardText(std::string& out) {
  if (!conn_) return false;
  return clipboard_->fetchText(out, eventTime());
}

// --- waiting ---

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kSettleEvery = 256;

int remainingMs(Clock::time_point deadline, bool limited) {
  if (!limited) return -1;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}
}  // namespace


bool X11Display::takeEvents(bool fromSocket) {
  xcb_connection_t* c = conn_->xcb();
  bool any = false;
  const ArmedWatchdog guard = conn_->guardRead();
  // libxcb reads the socket for the first only when its own queue is empty.
  while (xcb_generic_event_t* e = fromSocket ? xcb_poll_for_event(c) : xcb_poll_for_queued_event(c)) {
    queue_.emplace_back(e);
    any = true;
  }
  conn_->exitIfLost();
  return any;
}

bool X11Display::waitEvent(Event& out, int timeoutMs) {
  const bool limited = timeoutMs >= 0;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);
  for (;;) {
    if (!pending_.empty()) {
      out = pending_.front();
      pending_.pop_front();
      return true;
    }
    if (!conn_) return false;
    source();
    if (tellUnreadable_) {
      tellUnreadable_ = false;
      Event e;
      e.type = EventType::ScreenUnreadable;
      push(e);
      continue;
    }
    sendDueMaps();
    if (timeoutMs == 0) {
      // A look without waiting, as the message loop takes between two
      // messages: what has arrived is read without flushing our output, so
      // that a repaint's many presentations leave in one write when the
      // program next waits, rather than in one write per message handled.
      // What the events themselves made us do (a restack) goes out now.
      takeEvents(true);
      bool handled = false;
      while (pending_.empty() && !queue_.empty()) {
        EventPtr e = std::move(queue_.front());
        queue_.pop_front();
        dispatch(*e);
        handled = true;
      }
      // What they gathered (exposures, other clients' restacks) is settled
      // here too, so a caller that only ever looks keeps the panel above.
      if (handled) {
        if (queue_.empty()) settle();
        conn_->flush();
      }
      if (!pending_.empty()) continue;
      return false;
    }
    // The program waits: what it drew goes out now, as one put per window,
    // and whatever it reads of the screen afterwards is new.
    sendPresentations();
    finishShowing();
    forgetRead();
    conn_->flush();
    int handled = 0;
    takeEvents(true);
    while (pending_.empty() && !queue_.empty()) {
      EventPtr e = std::move(queue_.front());
      queue_.pop_front();
      dispatch(*e);
      // A storm that never lets the queue run dry still gets answered.
      if (++handled % kSettleEvery == 0) settle();
      if (queue_.empty()) takeEvents(true);
    }
    if (queue_.empty()) settle();
    // Settling may wait for a reply, and libxcb queues the events that
    // come meanwhile where poll cannot see them.
    takeEvents(false);
    if (!pending_.empty() || !queue_.empty()) continue;
    // Nothing to do: the moment for the set-up that asks the server (the
    // shared segments), which a start would otherwise wait for.
    if (prepareSegments()) continue;
    const int wait = remainingMs(deadline, limited);
    // The screen source's captures complete while we wait for input.
    const int sourceFd = source_ ? source_->pollFd() : -1;
    pollfd fds[3] = {{conn_->fd(), POLLIN, 0}, {sourceFd, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    const int r = poll(fds, 3, wait);
    if (sourceFd >= 0) serviceSource(r > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)));
    if (r < 0 && errno != EINTR) return false;
    // A closed connection reads as readable: the read says it is lost.
    if (r > 0 && fds[0].revents) takeEvents(true);
    if (!pending_.empty() || !queue_.empty()) continue;
    if (wakePipe_[0] >= 0 && (fds[2].revents & POLLIN)) {
      char buf[64];
      while (read(wakePipe_[0], buf, sizeof buf) > 0) {
      }
      return false;
    }
    if (r == 0 || (limited && remainingMs(deadline, true) == 0)) return false;
  }
}

void X11Display::wake() {
  if (wakePipe_[1] < 0) return;
  const char c = 1;
  [[maybe_unused]] ssize_t n = write(wakePipe_[1], &c, 1);
}

EventPtr X11Display::waitFor(const std::function<bool(const xcb_generic_event_t&)>& match, int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  sendPresentations();
  finishShowing();
  forgetRead();
  conn_->flush();
  for (;;) {
    takeEvents(true);
    while (!queue_.empty()) {
      EventPtr e = std::move(queue_.front());
      queue_.pop_front();
      if (match(*e)) return e;
      dispatch(*e);
      if (queue_.empty()) takeEvents(true);
    }
    settle();
    takeEvents(false);
    if (!queue_.empty()) continue;
    const int wait = remainingMs(deadline, true);
    if (wait == 0) return nullptr;
    pollfd fd = {conn_->fd(), POLLIN, 0};
    if (poll(&fd, 1, wait) < 0 && errno != EINTR) return nullptr;
  }
}

xcb_timestamp_t X11Display::serverTime() {
  const xcb_window_t w = clipboard_->helper();
  const xcb_atom_t atom = conn_->laterAtoms().TW_TIME;
  xcb_change_property(conn_->xcb(), XCB_PROP_MODE_APPEND, w, atom, XCB_ATOM_STRING, 8, 0, nullptr);
  auto isChange = [w, atom](const xcb_generic_event_t& e) {
    const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(e);
    return eventType(e) == XCB_PROPERTY_NOTIFY && p.window == w && p.atom == atom;
  };
  // A server that sends no such notice leaves the ownership its best time.
  constexpr int kServerTimeMs = 2000;
  const EventPtr e = waitFor(isChange, kServerTimeMs);
  return e ? reinterpret_cast<const xcb_property_notify_event_t&>(*e).time : 0;
}

}  // namespace tw::display::x11
