// X events into the layer's hardware events.
#include <algorithm>
#include <cstdio>

#include "display/x11/property.h"
#include "display/x11/x11_display.h"

namespace tw::display::x11 {

namespace {

uint32_t modifiersOf(uint16_t state) {
  uint32_t m = 0;
  if (state & XCB_MOD_MASK_SHIFT) m |= ModShift;
  if (state & XCB_MOD_MASK_CONTROL) m |= ModControl;
  if (state & XCB_MOD_MASK_1) m |= ModAlt;
  return m;
}

Button buttonOf(uint8_t b) {
  switch (b) {
    case 1: return Button::Left;
    case 2: return Button::Middle;
    case 3: return Button::Right;
    default: return Button::None;  // wheel and side buttons
  }
}

const char* errorName(uint8_t code) {
  static constexpr const char* kNames[] = {
      "Success", "BadRequest", "BadValue", "BadWindow", "BadPixmap", "BadAtom", "BadCursor", "BadFont", "BadMatch",
      "BadDrawable", "BadAccess", "BadAlloc", "BadColor", "BadGC", "BadIDChoice", "BadName", "BadLength",
      "BadImplementation"};
  return code < std::size(kNames) ? kNames[code] : "an extension's error";
}

template <class T>
const T& as(const xcb_generic_event_t& e) {
  return reinterpret_cast<const T&>(e);
}

}  // namespace

void X11Display::noteTime(xcb_timestamp_t t, bool input) {
  if (t == XCB_CURRENT_TIME) return;
  lastTime_ = t;
  if (input) lastInputTime_ = t;
}

void X11Display::onError(const xcb_generic_error_t& e) {
  std::fprintf(stderr, "tintwell: X error: %s (request %d.%d, resource 0x%x)\n", errorName(e.error_code),
               e.major_code, e.minor_code, e.resource_id);
}

void X11Display::dispatch(const xcb_generic_event_t& e) {
  conn_->noteTaken(e.full_sequence);
  if (e.response_type == 0) {
    onError(reinterpret_cast<const xcb_generic_error_t&>(e));
    return;
  }
  if (keyboard_ && keyboard_->handle(e)) return;
  if (clipboard_ && clipboard_->handle(e)) return;
  if (wm_) wm_->noteEvent(e);
  const xcb_window_t root = conn_->root();
  switch (eventType(e)) {
    case XCB_MOTION_NOTIFY:
      onMotion(as<xcb_motion_notify_event_t>(e));
      break;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
      const auto& b = as<xcb_button_press_event_t>(e);
      const bool press = eventType(e) == XCB_BUTTON_PRESS;
      noteTime(b.time, true);
      const Button button = buttonOf(b.detail);
      if (button == Button::None) break;
      Event out;
      out.type = press ? EventType::ButtonPress : EventType::ButtonRelease;
      out.window = idOf(b.event);
      out.x = b.root_x;
      out.y = b.root_y;
      out.button = button;
      out.modifiers = modifiersOf(b.state);
      out.time = b.time;
      // What the release picks must be the screen after it, not a frame
      // captured before.
      if (!press && source_) source_->markStale();
      push(out);
      break;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
      onKey(as<xcb_key_press_event_t>(e), eventType(e) == XCB_KEY_PRESS);
      break;
    case XCB_CLIENT_MESSAGE: {
      const auto& m = as<xcb_client_message_event_t>(e);
      const Atoms& a = conn_->atoms();
      const WindowId id = idOf(m.window);
      if (id && m.type == a.WM_PROTOCOLS && m.format == 32 && m.data.data32[0] == a.WM_DELETE_WINDOW) {
        noteTime(m.data.data32[1], false);
        Event out;
        out.type = EventType::CloseRequest;
        out.window = id;
        push(out);
      }
      break;
    }
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: {
      const auto& f = as<xcb_focus_in_event_t>(e);
      // Keyboard grabs (a window manager's Alt+Tab) and the pointer's
      // pseudo-focus do not move the focus between windows.
      if (f.mode == XCB_NOTIFY_MODE_GRAB || f.mode == XCB_NOTIFY_MODE_UNGRAB) break;
      if (f.detail == XCB_NOTIFY_DETAIL_INFERIOR || f.detail == XCB_NOTIFY_DETAIL_POINTER ||
          f.detail > XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL)
        break;
      const WindowId id = idOf(f.event);
      if (!id) break;
      Event out;
      out.type = eventType(e) == XCB_FOCUS_IN ? EventType::FocusIn : EventType::FocusOut;
      out.window = id;
      push(out);
      break;
    }
    case XCB_EXPOSE: {
      const auto& x = as<xcb_expose_event_t>(e);
      const WindowId id = idOf(x.window);
      X11Window* win = find(id);
      if (!win) break;
      const Rect r = Rect::fromSize(x.x, x.y, x.width, x.height);
      if (win->putAfter(r, e.full_sequence)) break;
      if (win->noteExposed(r)) exposed_.push_back(id);
      break;
    }
    case XCB_CONFIGURE_NOTIFY:
      onConfigure(as<xcb_configure_notify_event_t>(e), (e.response_type & 0x80) != 0);
      break;
    case XCB_MAP_NOTIFY: {
      const auto& m = as<xcb_map_notify_event_t>(e);
      if (m.event == root) {
        if (!idOf(m.window)) onRootChild(m.window, m.override_redirect);
        break;
      }
      const WindowId id = idOf(m.window);
      X11Window* win = find(id);
      if (!win || m.event != m.window) break;
      win->noteMapped();
      if (win->restoredByDesktop()) {
        Event out;
        out.type = EventType::Restored;
        out.window = id;
        push(out);
      }
      break;
    }
    case XCB_UNMAP_NOTIFY: {
      const auto& u = as<xcb_unmap_notify_event_t>(e);
      if (u.event == root) {
        std::erase(foreignShown_, u.window);
        break;
      }
      if (u.event != u.window) break;
      const WindowId id = idOf(u.window);
      X11Window* win = find(id);
      if (!win) break;
      const bool byDesktop = win->noteUnmapped();
      if (grabbing_ == id) {
        // A grab ends with its window's visibility; the crossing events it
        // would send cannot reach a window that is gone from the screen.
        grabbing_ = 0;
        Event out;
        out.type = EventType::GrabLost;
        out.window = id;
        push(out);
      }
      if (byDesktop) {
        Event out;
        out.type = EventType::Minimized;
        out.window = id;
        push(out);
      }
      break;
    }
    case XCB_REPARENT_NOTIFY: {
      const auto& r = as<xcb_reparent_notify_event_t>(e);
      if (X11Window* win = find(idOf(r.window)); win && r.event == r.window) win->setParent(r.parent);
      break;
    }
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: {
      const auto& c = as<xcb_enter_notify_event_t>(e);
      noteTime(c.time, false);
      // Our grab ended without our asking: another client took the pointer
      // or our window went away under it. Older ungrabs were ours.
      if (grabbing_ && c.mode == XCB_NOTIFY_MODE_UNGRAB && static_cast<int>(e.full_sequence - grabSerial_) >= 0) {
        Event out;
        out.type = EventType::GrabLost;
        out.window = grabbing_;
        grabbing_ = 0;
        push(out);
      }
      break;
    }
    case XCB_PROPERTY_NOTIFY:
      noteTime(as<xcb_property_notify_event_t>(e).time, false);
      break;
    default:
      break;
  }
}

void X11Display::onMotion(const xcb_motion_notify_event_t& first) {
  // Only the latest of a run of queued moves matters.
  xcb_motion_notify_event_t m = first;
  takeEvents(false);
  while (!queue_.empty() && eventType(*queue_.front()) == XCB_MOTION_NOTIFY &&
         as<xcb_motion_notify_event_t>(*queue_.front()).event == m.event) {
    m = as<xcb_motion_notify_event_t>(*queue_.front());
    conn_->noteTaken(queue_.front()->full_sequence);
    queue_.pop_front();
    if (queue_.empty()) takeEvents(false);
  }
  noteTime(m.time, false);
  Event out;
  out.type = EventType::PointerMove;
  out.window = idOf(m.event);
  out.x = m.root_x;
  out.y = m.root_y;
  out.modifiers = modifiersOf(m.state);
  out.time = m.time;
  push(out);
}

void X11Display::onKey(const xcb_key_press_event_t& e, bool press) {
  noteTime(e.time, true);
  // The keyboard is read at the first key, not at start (see Keyboard);
  // libxkbcommon's own waits for the server are guarded too.
  if (!keyboard_) {
    const ArmedWatchdog guard = conn_->guardRead();
    keyboard_ = std::make_unique<Keyboard>(*conn_);
  }
  const uint8_t code = e.detail;
  if (!press) {
    // Without detectable auto-repeat the server sends a release and a press
    // with the same time for each repeat: the release is no release.
    if (!keyboard_->detectableRepeat()) {
      if (queue_.empty()) takeEvents(true);
      if (!queue_.empty() && eventType(*queue_.front()) == XCB_KEY_PRESS) {
        const auto& next = as<xcb_key_press_event_t>(*queue_.front());
        if (next.detail == e.detail && next.time == e.time) return;
      }
    }
    keysDown_.reset(code);
    // The release of a key that a compose sequence took goes with it.
    if (composed_.test(code)) {
      composed_.reset(code);
      return;
    }
  }
  const Keyboard::Key key = keyboard_->translate(code, e.state, press);
  if (press && key.composing) {
    composed_.set(code);
    return;
  }

  Event out;
  out.type = press ? EventType::KeyPress : EventType::KeyRelease;
  out.window = idOf(e.event);
  out.x = e.root_x;
  out.y = e.root_y;
  out.vk = key.vk;
  out.modifiers = modifiersOf(e.state);
  out.time = e.time;
  if (press) {
    out.repeat = keysDown_.test(code);
    keysDown_.set(code);
    out.ch = key.ch;
  }
  if (out.vk == 0 && out.ch == 0) return;
  if (press && source_) source_->markStale();
  push(out);
}

void X11Display::onConfigure(const xcb_configure_notify_event_t& e, bool sent) {
  const xcb_window_t root = conn_->root();
  if (e.event == root) {
    if (e.window == root) {
      conn_->setRootSize({e.width, e.height});
      Event out;
      out.type = EventType::ScreenChanged;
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
  if (!sent) {
    const unsigned sequence = reinterpret_cast<const xcb_generic_event_t&>(e).full_sequence;
    if (static_cast<int>(sequence - win->moveSerial()) < 0) return;
    if (win->parent() != root) {
      // Inside a window manager's frame the coordinates are the frame's.
      const auto t = conn_->await<xcb_translate_coordinates_reply_t>(
          xcb_translate_coordinates(conn_->xcb(), e.window, root, 0, 0));
      if (t) {
        x = t->dst_x;
        y = t->dst_y;
      }
    }
  }
  const Rect frame = Rect::fromSize(x, y, e.width, e.height);
  if (!win->noteConfigured(frame)) return;
  segmentsDue_ = true;
  Event out;
  out.type = EventType::WindowMoved;
  out.window = id;
  out.rect = frame;
  push(out);
}

void X11Display::onRootChild(xcb_window_t child, bool overrideRedirect) {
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
    out.type = EventType::Expose;
    out.window = id;
    out.rect = r;
    push(out);
  }
  exposed_.clear();
  // The wait that follows may block: what was asked here goes out now.
  conn_->flush();
}

void X11Display::settleStacking() {
  if (foreignShown_.empty() && !foreignOverflow_) return;
  bool cover = foreignOverflow_;
  for (xcb_window_t other : foreignShown_) cover = cover || !isTopmost(other);
  foreignShown_.clear();
  foreignOverflow_ = false;
  if (wm_->running() || !cover) return;
  if (restackBudget_.take(RestackBudget::Clock::now())) restackOurs();
}

bool X11Display::isTopmost(xcb_window_t other) {
  // It may be gone already: an error reads as not topmost.
  Property p;
  if (!getProperty(*conn_, other, conn_->atoms()._NET_WM_STATE, XCB_ATOM_ATOM, 0, 32, false, p)) return false;
  const xcb_atom_t above = conn_->atoms()._NET_WM_STATE_ABOVE;
  for (size_t i = 0; i < p.items(); ++i)
    if (p.item32(i) == above) return true;
  return false;
}

}  // namespace tw::display::x11
