#include "display/x11/x11_display.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "display/x11/root_source.h"

namespace tw::display::x11 {

X11Display::X11Display(std::unique_ptr<Connection> conn) : conn_(std::move(conn)) {
  Display* dpy = conn_->display();
  cursors_ = std::make_unique<CursorCache>(*conn_);
  wm_ = std::make_unique<WindowManagerWatch>(*conn_);
  clipboard_ = std::make_unique<Clipboard>(*conn_, static_cast<EventWaiter&>(*this));
  cursor_ = cursors_->get(nullptr);
  // The root's own size, other clients' maps and restacks (to keep topmost
  // windows above without a window manager) and a window manager's arrival.
  // No flush: this goes out with the first request that needs an answer
  // or the first wait, as a new window does.
  XSelectInput(dpy, conn_->root(), StructureNotifyMask | SubstructureNotifyMask | PropertyChangeMask);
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
  clipboard_->handOver(lastInputTime_ ? lastInputTime_ : CurrentTime);
  Display* dpy = conn_->display();
  if (grabbing_) XUngrabPointer(dpy, CurrentTime);
  grabbing_ = 0;
  windows_.clear();
  byXid_.clear();
  clipboard_.reset();
  wm_.reset();
  cursors_.reset();
  root_ = nullptr;
  source_.reset();
  XSync(dpy, False);
  conn_.reset();
  pending_.clear();
}

X11Window* X11Display::find(WindowId w) const {
  auto it = windows_.find(w);
  return it == windows_.end() ? nullptr : it->second.get();
}

WindowId X11Display::idOf(::Window xid) const {
  auto it = byXid_.find(xid);
  return it == byXid_.end() ? 0 : it->second;
}

::Window X11Display::xidOf(WindowId w) const {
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
  Display* dpy = conn_->display();
  const unsigned long answered = LastKnownRequestProcessed(dpy);
  const bool read = source_->read(r, dst);
  // A read that waited for the server's answer had Xlib queue the events
  // that came before it: the connection was just read.
  if (LastKnownRequestProcessed(dpy) != answered) lastRead_ = Clock::now();
  return read;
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
  XFlush(conn_->display());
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
  XFlush(conn_->display());
}

void X11Display::moveWindow(WindowId w, const Rect& frame) {
  if (X11Window* win = find(w)) {
    forgetRead();
    win->moveTo(frame);
    segmentsDue_ = true;  // a new size is a new image
    if (win->mapSent()) XFlush(conn_->display());
  }
}

void X11Display::setTitle(WindowId w, const std::string& title) {
  if (X11Window* win = find(w)) {
    win->setTitle(title);
    if (win->mapSent()) XFlush(conn_->display());
  }
}

void X11Display::raiseWindow(WindowId w) {
  X11Window* win = find(w);
  if (!win) return;
  forgetRead();
  XRaiseWindow(conn_->display(), win->xid());
  // A window not yet shown is restacked when it is (showWindow): asking
  // about a window manager now would cost a round trip before its map.
  if (win->shown() && !wm_->known())
    restackShown_ = true;
  else if (win->shown() && !wm_->running())
    restackOurs();
  // A window whose map is still due is raised along with its map.
  if (win->mapSent()) XFlush(conn_->display());
}

void X11Display::restackOurs() {
  Display* dpy = conn_->display();
  // Topmost windows first, then what belongs above them: dialogs (transient
  // for the panel) and popups. A window just shown counts although its
  // MapNotify is still to come, or a new dialog would end up below the panel.
  bool anyTopmost = false;
  for (auto& [id, win] : windows_)
    if (win->shown() && win->topmost() && win->role() == WindowRole::Normal) {
      XRaiseWindow(dpy, win->xid());
      anyTopmost = true;
    }
  if (!anyTopmost) return;
  for (auto& [id, win] : windows_)
    if (win->shown() && win->role() != WindowRole::Normal) XRaiseWindow(dpy, win->xid());
}

void X11Display::minimizeWindow(WindowId w) {
  if (X11Window* win = find(w)) {
    forgetRead();
    win->iconify();
    XFlush(conn_->display());
  }
}

void X11Display::finishShowing() {
  if (!restackShown_ && !focusShown_) return;
  const WindowId focus = focusShown_;
  if (restackShown_ && !wm_->running()) restackOurs();
  restackShown_ = false;
  focusShown_ = 0;
  if (focus) focusWindow(focus);
  XFlush(conn_->display());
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
  Display* dpy = conn_->display();
  const Atoms& a = conn_->laterAtoms();
  if (wm_->supports(a._NET_ACTIVE_WINDOW)) {
    // Under a window manager activation is its business: ask it.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = win->xid();
    e.xclient.message_type = a._NET_ACTIVE_WINDOW;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;  // a normal application
    e.xclient.data.l[1] = static_cast<long>(eventTime());
    XSendEvent(dpy, conn_->root(), False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
  } else if (win->showing()) {
    // Without a window manager our windows are children of the root, so
    // one mapped is viewable, and the server takes our map before this
    // request: no need to ask it (a round trip before the first frame).
    XSetInputFocus(dpy, win->xid(), RevertToParent, eventTime());
  }
  XFlush(dpy);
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
  Display* dpy = conn_->display();
  // The window manager cannot grab the pointer while we hold it.
  XUngrabPointer(dpy, eventTime());
  grabbing_ = 0;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = win->xid();
  e.xclient.message_type = a._NET_WM_MOVERESIZE;
  e.xclient.format = 32;
  e.xclient.data.l[0] = p.x;
  e.xclient.data.l[1] = p.y;
  e.xclient.data.l[2] = 8;  // _NET_WM_MOVERESIZE_MOVE
  e.xclient.data.l[3] = Button1;
  e.xclient.data.l[4] = 1;  // a normal application
  XSendEvent(dpy, conn_->root(), False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
  XFlush(dpy);
  return true;
}

// --- the pointer ---

Point X11Display::pointerPosition() {
  if (!conn_) return {};
  ::Window root, child;
  int rx = 0, ry = 0, wx, wy;
  unsigned mask;
  XQueryPointer(conn_->display(), conn_->root(), &root, &child, &rx, &ry, &wx, &wy, &mask);
  return {rx, ry};
}

void X11Display::warpPointer(Point p) {
  if (!conn_) return;
  XWarpPointer(conn_->display(), None, conn_->root(), 0, 0, 0, 0, p.x, p.y);
  XFlush(conn_->display());
}

void X11Display::setCursor(const IconImage* cursor) {
  if (!conn_) return;
  Display* dpy = conn_->display();
  Cursor c = cursors_->get(cursor);
  if (c == cursor_) return;
  cursor_ = c;
  for (auto& [id, win] : windows_) XDefineCursor(dpy, win->xid(), c);
  if (grabbing_)
    XChangeActivePointerGrab(dpy, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, c, CurrentTime);
  // No flush: the change goes out with the rest when the program next waits.
}

bool X11Display::grabPointer(WindowId w) {
  X11Window* win = find(w);
  if (!win) return false;
  Display* dpy = conn_->display();
  grabSerial_ = NextRequest(dpy);
  const int r = XGrabPointer(dpy, win->xid(), False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                             GrabModeAsync, GrabModeAsync, None, cursor_, eventTime());
  grabbing_ = r == GrabSuccess ? w : 0;
  return r == GrabSuccess;
}

void X11Display::ungrabPointer() {
  if (!conn_) return;
  grabbing_ = 0;
  // No flush: the end of the grab goes out with what the release makes the
  // program show, in one write, so the server wakes once for both.
  XUngrabPointer(conn_->display(), CurrentTime);
}

// --- the clipboard ---

void X11Display::offerClipboard(const ClipboardOffer& offer) {
  if (!conn_) return;
  // Ownership takes the time of the input that caused the copy, never
  // CurrentTime; before any input a timestamp is asked of the server.
  const Time t = lastInputTime_ ? lastInputTime_ : conn_->serverTime(clipboard_->helper());
  clipboard_->offer(offer, t);
  // Another program took the clipboard after our last input (the server
  // refuses an older time): the copy is still the user's latest wish.
  if (!clipboard_->owns() && lastInputTime_) clipboard_->offer(offer, conn_->serverTime(clipboard_->helper()));
  XFlush(conn_->display());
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
    Display* dpy = conn_->display();
    sendDueMaps();
    if (timeoutMs == 0) {
      // A look without waiting, as the message loop takes between two
      // messages: what has arrived is read without flushing our output, so
      // that a repaint's many presentations leave in one write when the
      // program next waits, rather than in one write per message handled.
      // What the events themselves made us do (a restack) goes out now.
      // The connection itself is read only when it was not just read: a
      // burst of messages looks once, not once per message, and a program
      // that only ever looks still hears of input within moments.
      const Clock::time_point now = Clock::now();
      const bool readAgain = now - lastRead_ >= kLookAgainAfter;
      if (readAgain) lastRead_ = now;
      bool handled = false;
      while (pending_.empty() && (readAgain ? XEventsQueued(dpy, QueuedAfterReading) : QLength(dpy)) > 0) {
        XEvent e;
        XNextEvent(dpy, &e);
        dispatch(e);
        handled = true;
      }
      // What they gathered (exposures, other clients' restacks) is settled
      // here too, so a caller that only ever looks keeps the panel above.
      if (handled) {
        if (XEventsQueued(dpy, QueuedAlready) == 0) settle();
        XFlush(dpy);
      }
      if (!pending_.empty()) continue;
      return false;
    }
    // The program waits: what it drew goes out now, as one put per window,
    // and whatever it reads of the screen afterwards is new.
    sendPresentations();
    finishShowing();
    forgetRead();
    int handled = 0;
    int queued = 0;
    lastRead_ = Clock::now();
    while (pending_.empty() && (queued = XPending(dpy)) > 0) {
      XEvent e;
      XNextEvent(dpy, &e);
      dispatch(e);
      // A storm that never lets the queue run dry still gets answered.
      if (++handled % kSettleEvery == 0) settle();
    }
    // The queue ran dry (or only what was read with the event is left: the
    // connection was read a moment ago).
    if (queued == 0 || XEventsQueued(dpy, QueuedAlready) == 0) settle();
    // Settling may wait for a reply, and Xlib queues the events that come
    // meanwhile where poll cannot see them.
    if (!pending_.empty() || XEventsQueued(dpy, QueuedAlready) > 0) continue;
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
    if (!pending_.empty()) continue;
    if (wakePipe_[0] >= 0 && (fds[2].revents & POLLIN)) {
      char buf[64];
      while (read(wakePipe_[0], buf, sizeof buf) > 0) {
      }
      return false;
    }
    if (r == 0 || (limited && remainingMs(deadline, true) == 0 && XPending(dpy) == 0)) return false;
  }
}

void X11Display::wake() {
  if (wakePipe_[1] < 0) return;
  const char c = 1;
  [[maybe_unused]] ssize_t n = write(wakePipe_[1], &c, 1);
}

bool X11Display::waitFor(const std::function<bool(const XEvent&)>& match, XEvent& out, int timeoutMs) {
  Display* dpy = conn_->display();
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  sendPresentations();
  finishShowing();
  forgetRead();
  XFlush(dpy);
  for (;;) {
    while (XPending(dpy) > 0) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (match(e)) {
        out = e;
        return true;
      }
      dispatch(e);
    }
    settle();
    if (XEventsQueued(dpy, QueuedAlready) > 0) continue;
    const int wait = remainingMs(deadline, true);
    if (wait == 0) return false;
    pollfd fd = {conn_->fd(), POLLIN, 0};
    if (poll(&fd, 1, wait) < 0 && errno != EINTR) return false;
  }
}

}  // namespace tw::display::x11
