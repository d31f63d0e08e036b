// X events into the layer's hardware events.
#include <algorithm>

#include "display/x11/error_trap.h"
#include "display/x11/keymap.h"
#include "display/x11/x11_display.h"

namespace tw::display::x11 {

namespace {

uint32_t modifiersOf(unsigned state) {
  uint32_t m = 0;
  if (state & ShiftMask) m |= ModShift;
  if (state & ControlMask) m |= ModControl;
  if (state & Mod1Mask) m |= ModAlt;
  return m;
}

Button buttonOf(unsigned b) {
  switch (b) {
    case Button1: return Button::Left;
    case Button2: return Button::Middle;
    case Button3: return Button::Right;
    default: return ev::noButton;  // wheel and side buttons
  }
}

}  // namespace

void X11Display::noteTime(Time t, bool input) {
  if (t == CurrentTime) return;
  lastTime_ = t;
  if (input) lastInputTime_ = t;
}

void X11Display::dispatch(XEvent& e) {
  if (clipboard_ && clipboard_->handle(e)) return;
  if (wm_) wm_->noteEvent(e);
  Display* dpy = conn_->display();
  const ::Window root = conn_->root();
  switch (e.type) {
    case MotionNotify: {
      // Only the latest of a run of queued moves matters.
      XEvent next;
      while (XEventsQueued(dpy, QueuedAlready) > 0) {
        XPeekEvent(dpy, &next);
        if (next.type != MotionNotify || next.xmotion.window != e.xmotion.window) break;
        XNextEvent(dpy, &e);
      }
      noteTime(e.xmotion.time, false);
      Event out;
      out.type = ev::pointerMove;
      out.window = idOf(e.xmotion.window);
      out.x = e.xmotion.x_root;
      out.y = e.xmotion.y_root;
      out.modifiers = modifiersOf(e.xmotion.state);
      out.time = static_cast<uint32_t>(e.xmotion.time);
      push(out);
      break;
    }
    case ButtonPress:
    case ButtonRelease: {
      noteTime(e.xbutton.time, true);
      const Button b = buttonOf(e.xbutton.button);
      if (b == ev::noButton) break;
      Event out;
      out.type = e.type == ButtonPress ? ev::buttonPress : ev::buttonRelease;
      out.window = idOf(e.xbutton.window);
      out.x = e.xbutton.x_root;
      out.y = e.xbutton.y_root;
      out.button = b;
      out.modifiers = modifiersOf(e.xbutton.state);
      out.time = static_cast<uint32_t>(e.xbutton.time);
      // What the release picks must be the screen after it, not a frame
      // captured before.
      if (e.type == ButtonRelease && source_) source_->markStale();
      push(out);
      break;
    }
    case KeyPress:
    case KeyRelease:
      onKey(e.xkey, e.type == KeyPress);
      break;
    case ClientMessage: {
      const Atoms& a = conn_->atoms();
      const WindowId id = idOf(e.xclient.window);
      if (id && e.xclient.message_type == a.WM_PROTOCOLS && e.xclient.format == 32 &&
          static_cast<Atom>(e.xclient.data.l[0]) == a.WM_DELETE_WINDOW) {
        noteTime(static_cast<Time>(e.xclient.data.l[1]), false);
        Event out;
        out.type = ev::closeRequest;
        out.window = id;
        push(out);
      }
      break;
    }
    case FocusIn:
    case FocusOut: {
      const XFocusChangeEvent& f = e.xfocus;
      // Keyboard grabs (a window manager's Alt+Tab) and the pointer's
      // pseudo-focus do not move the focus between windows.
      if (f.mode == NotifyGrab || f.mode == NotifyUngrab) break;
      if (f.detail == NotifyInferior || f.detail == NotifyPointer || f.detail > NotifyNonlinearVirtual) break;
      const WindowId id = idOf(f.window);
      if (!id) break;
      Event out;
      out.type = e.type == FocusIn ? ev::focusIn : ev::focusOut;
      out.window = id;
      push(out);
      break;
    }
    case Expose: {
      const WindowId id = idOf(e.xexpose.window);
      X11Window* win = find(id);
      if (!win) break;
      const Rect r = Rect::fromSize(e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height);
      if (win->putAfter(r, e.xexpose.serial)) break;
      if (win->noteExposed(r)) exposed_.push_back(id);
      break;
    }
    case ConfigureNotify:
      onConfigure(e.xconfigure);
      break;
    case MapNotify: {
      if (e.xmap.event == root) {
        if (!idOf(e.xmap.window)) onRootChild(e.xmap.window, e.xmap.override_redirect);
        break;
      }
      const WindowId id = idOf(e.xmap.window);
      X11Window* win = find(id);
      if (!win || e.xmap.event != e.xmap.window) break;
      win->noteMapped();
      if (win->restoredByDesktop()) {
        Event out;
        out.type = ev::restored;
        out.window = id;
        push(out);
      }
      break;
    }
    case UnmapNotify: {
      if (e.xunmap.event == root) {
        std::erase(foreignShown_, e.xunmap.window);
        break;
      }
      if (e.xunmap.event != e.xunmap.window) break;
      const WindowId id = idOf(e.xunmap.window);
      X11Window* win = find(id);
      if (!win) break;
      const bool byDesktop = win->noteUnmapped();
      if (grabbing_ == id) {
        // A grab ends with its window's visibility; the crossing events it
        // would send cannot reach a window that is gone from the screen.
        grabbing_ = 0;
        Event out;
        out.type = ev::grabLost;
        out.window = id;
        push(out);
      }
      if (byDesktop) {
        Event out;
        out.type = ev::minimized;
        out.window = id;
        push(out);
      }
      break;
    }
    case ReparentNotify:
      if (X11Window* win = find(idOf(e.xreparent.window)); win && e.xreparent.event == e.xreparent.window)
        win->setParent(e.xreparent.parent);
      break;
    case EnterNotify:
    case LeaveNotify:
      noteTime(e.xcrossing.time, false);
      // Our grab ended without our asking: another client took the pointer
      // or our window went away under it. Older ungrabs were ours.
      if (grabbing_ && e.xcrossing.mode == NotifyUngrab && e.xcrossing.serial >= grabSerial_) {
        Event out;
        out.type = ev::grabLost;
        out.window = grabbing_;
        grabbing_ = 0;
        push(out);
      }
      break;
    case PropertyNotify:
      noteTime(e.xproperty.time, false);
      break;
    case MappingNotify:
      XRefreshKeyboardMapping(&e.xmapping);
      break;
    default:
      break;
  }
}

void X11Display::onKey(XKeyEvent& e, bool press) {
  noteTime(e.time, true);
  if (!repeatAsked_) {
    // Asked at the first key rather than at start (three round trips):
    // the server's auto-repeat begins only after a key has been held.
    repeatAsked_ = true;
    Bool supported = False;
    detectableRepeat_ = XkbSetDetectableAutoRepeat(conn_->display(), True, &supported) && supported;
  }
  const unsigned code = e.keycode & 0xFF;
  if (!press) {
    // Without detectable auto-repeat the server sends a release and a press
    // with the same time for each repeat: the release is no release.
    if (!detectableRepeat_ && XEventsQueued(conn_->display(), QueuedAfterReading) > 0) {
      XEvent next;
      XPeekEvent(conn_->display(), &next);
      if (next.type == KeyPress && next.xkey.keycode == e.keycode && next.xkey.time == e.time) return;
    }
    keysDown_.reset(code);
  }
  // The character as if Control were not held: the layer makes the control
  // codes itself, as Win32's translation does.
  XKeyEvent plain = e;
  plain.state &= ~ControlMask;
  char text[16];
  KeySym sym = NoSymbol;
  const int n = XLookupString(&plain, text, sizeof text, &sym, nullptr);
  // Virtual keys name the key, not the shifted symbol; the keypad follows
  // Num Lock as Win32's does.
  const KeySym base = IsKeypadKey(sym) ? sym : XLookupKeysym(&e, 0);

  Event out;
  out.type = press ? ev::keyPress : ev::keyRelease;
  out.window = idOf(e.window);
  out.x = e.x_root;
  out.y = e.y_root;
  out.vk = virtualKeyForKeysym(base);
  out.modifiers = modifiersOf(e.state);
  out.time = static_cast<uint32_t>(e.time);
  if (press) {
    out.repeat = keysDown_.test(code);
    keysDown_.set(code);
    if (n == 1 && !keysymHasNoCharacter(sym)) out.ch = static_cast<unsigned char>(text[0]);
  }
  if (out.vk == 0 && out.ch == 0) return;
  if (press && source_) source_->markStale();
  push(out);
}

void X11Display::onConfigure(const XConfigureEvent& e) {
  const ::Window root = conn_->root();
  if (e.event == root) {
    if (e.window == root) {
      conn_->setRootSize({e.width, e.height});
      Event out;
      out.type = ev::screenChanged;
      push(out);
    } else if (!idOf(e.window)) {
      onRootChild(e.window, e.override_redirect);
    }
    return;
  }
  if (e.event != e.window) return;
  const WindowId id = idOf(e.window);
  X11Window* win = find(id);
  if (!win) return;
  int x = e.x, y = e.y;
  if (!e.send_event) {
    if (e.serial < win->moveSerial()) return;
    if (win->parent() != root) {
      // Inside a window manager's frame the coordinates are the frame's.
      ::Window child;
      XTranslateCoordinates(conn_->display(), e.window, root, 0, 0, &x, &y, &child);
    }
  }
  const Rect frame = Rect::fromSize(x, y, e.width, e.height);
  if (!win->noteConfigured(frame)) return;
  segmentsDue_ = true;
  Event out;
  out.type = ev::windowMoved;
  out.window = id;
  out.rect = frame;
  push(out);
}

void X11Display::onRootChild(::Window child, bool overrideRedirect) {
  // Menus and tooltips of others are meant to be above everything, and
  // topmost windows of others (a second copy of us) stack among ours as the
  // user raises them: raising ours over them would start a raising war.
  if (overrideRedirect || wm_->running()) return;
  // Whether it is topmost is asked only once the burst is over, and only
  // of the windows still shown then.
  constexpr size_t kRemembered = 16;
  if (std::find(foreignShown_.begin(), foreignShown_.end(), child) != foreignShown_.end()) return;
  if (foreignShown_.size() < kRemembered)
    foreignShown_.push_back(child);
  else
    foreignOverflow_ = true;
}

void X11Display::settle() {
  if (exposed_.empty() && foreignShown_.empty() && !foreignOverflow_) return;
  settleStacking();
  for (WindowId id : exposed_) {
    X11Window* win = find(id);
    if (!win) continue;
    const Rect r = win->flushExposed();
    if (r.empty()) continue;
    // The layer hears of it once, for all the rectangles together.
    Event out;
    out.type = ev::expose;
    out.window = id;
    out.rect = r;
    push(out);
  }
  exposed_.clear();
  // The wait that follows may block: what was asked here goes out now.
  XFlush(conn_->display());
}

void X11Display::settleStacking() {
  if (foreignShown_.empty() && !foreignOverflow_) return;
  bool cover = foreignOverflow_;
  for (::Window other : foreignShown_) cover = cover || !isTopmost(other);
  foreignShown_.clear();
  foreignOverflow_ = false;
  if (wm_->running() || !cover) return;
  if (restackBudget_.take(RestackBudget::Clock::now())) restackOurs();
}

bool X11Display::isTopmost(::Window other) {
  Display* dpy = conn_->display();
  const Atom above = conn_->atoms()._NET_WM_STATE_ABOVE;
  ErrorTrap trap(dpy, false);  // it may be gone already
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(dpy, other, conn_->atoms()._NET_WM_STATE, 0, 32, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    const long* states = reinterpret_cast<const long*>(data);
    if (format == 32)
      for (unsigned long i = 0; i < count; ++i) found = found || static_cast<Atom>(states[i]) == above;
    XFree(data);
  }
  return found;
}

}  // namespace tw::display::x11
