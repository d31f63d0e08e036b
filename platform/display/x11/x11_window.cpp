#include "display/x11/x11_window.h"

#include <unistd.h>

#include <vector>

#include "display/x11/clipboard_formats.h"

namespace tw::display::x11 {

namespace {

constexpr long kWindowEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                               KeyPressMask | KeyReleaseMask | EnterWindowMask | LeaveWindowMask |
                               FocusChangeMask | StructureNotifyMask | PropertyChangeMask;

void setUtf8(Display* dpy, ::Window w, Atom property, Atom utf8, const std::string& latin1) {
  const std::string text = latin1ToUtf8(latin1);
  XChangeProperty(dpy, w, property, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

void setLatin1(Display* dpy, ::Window w, Atom property, const std::string& latin1) {
  XChangeProperty(dpy, w, property, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
}

}  // namespace

X11Window::X11Window(Connection& c, const WindowSpec& desc, ::Window owner, Cursor cursor)
    : conn_(c), role_(desc.role), topmost_(desc.topmost), frame_(desc.frame) {
  Display* dpy = c.display();
  // A dialog's or a menu's type and state are of the later atoms.
  const Atoms& a = desc.role == WindowRole::Dialog || desc.role == WindowRole::Popup ? c.laterAtoms() : c.atoms();
  XSetWindowAttributes attrs{};
  // No background: the server would clear exposed parts before we answer.
  attrs.background_pixmap = None;
  attrs.border_pixel = 0;
  attrs.event_mask = kWindowEvents;
  attrs.override_redirect = desc.role == WindowRole::Popup ? True : False;
  attrs.cursor = cursor;
  attrs.colormap = DefaultColormap(dpy, DefaultScreen(dpy));
  const unsigned w = static_cast<unsigned>(std::max(frame_.width(), 1));
  const unsigned h = static_cast<unsigned>(std::max(frame_.height(), 1));
  xid_ = XCreateWindow(dpy, c.root(), frame_.left, frame_.top, w, h, 0, c.depth(), InputOutput, c.visual(),
                       CWBackPixmap | CWBorderPixel | CWEventMask | CWOverrideRedirect | CWCursor | CWColormap,
                       &attrs);
  parent_ = c.root();
  XGCValues gcv{};
  gcv.graphics_exposures = False;
  gc_ = XCreateGC(dpy, xid_, GCGraphicsExposures, &gcv);

  // Instance and class as desktops match them (launchers, rules).
  XClassHint cls;
  cls.res_name = const_cast<char*>("tintwell");
  cls.res_class = const_cast<char*>("Tintwell");
  XSetClassHint(dpy, xid_, &cls);
  setTitle(desc.title);
  setSizeHints();

  XWMHints hints{};
  hints.flags = InputHint | StateHint;
  hints.input = True;
  hints.initial_state = NormalState;
  XSetWMHints(dpy, xid_, &hints);

  // What XSetWMProtocols sets, with our own WM_PROTOCOLS: it would intern
  // the name again (a round trip) where Xlib did not intern it itself.
  long protocols[] = {static_cast<long>(a.WM_DELETE_WINDOW)};
  XChangeProperty(dpy, xid_, a.WM_PROTOCOLS, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(protocols), 1);

  long pid = static_cast<long>(getpid());
  XChangeProperty(dpy, xid_, a._NET_WM_PID, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  char host[256] = "";
  if (gethostname(host, sizeof host - 1) == 0) setLatin1(dpy, xid_, XA_WM_CLIENT_MACHINE, host);

  // We draw the frame ourselves: ask for none (flags: decorations; none).
  long motif[5] = {2, 0, 0, 0, 0};
  XChangeProperty(dpy, xid_, a._MOTIF_WM_HINTS, a._MOTIF_WM_HINTS, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(motif), 5);

  long type = desc.role == WindowRole::Dialog  ? static_cast<long>(a._NET_WM_WINDOW_TYPE_DIALOG)
              : desc.role == WindowRole::Popup ? static_cast<long>(a._NET_WM_WINDOW_TYPE_POPUP_MENU)
                                               : static_cast<long>(a._NET_WM_WINDOW_TYPE_NORMAL);
  XChangeProperty(dpy, xid_, a._NET_WM_WINDOW_TYPE, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&type), 1);
  if (owner) XSetTransientForHint(dpy, xid_, owner);
  setState();
  if (desc.icon) setIcon(*desc.icon);

  image_ = ImageBuffer::create(c, {static_cast<int>(w), static_cast<int>(h)});
}

X11Window::~X11Window() {
  Display* dpy = conn_.display();
  image_.reset();
  if (gc_) XFreeGC(dpy, gc_);
  if (xid_) XDestroyWindow(dpy, xid_);
  XFlush(dpy);
}

void X11Window::setTitle(const std::string& latin1) {
  Display* dpy = conn_.display();
  const Atoms& a = conn_.atoms();
  setLatin1(dpy, xid_, XA_WM_NAME, latin1);
  setLatin1(dpy, xid_, XA_WM_ICON_NAME, latin1);
  setUtf8(dpy, xid_, a._NET_WM_NAME, a.UTF8_STRING, latin1);
  setUtf8(dpy, xid_, a._NET_WM_ICON_NAME, a.UTF8_STRING, latin1);
}

void X11Window::setSizeHints() {
  XSizeHints* hints = XAllocSizeHints();
  if (!hints) return;
  // A fixed size: the frame we draw has no sizing border.
  hints->flags = PPosition | PMinSize | PMaxSize;
  hints->x = frame_.left;
  hints->y = frame_.top;
  hints->min_width = hints->max_width = std::max(frame_.width(), 1);
  hints->min_height = hints->max_height = std::max(frame_.height(), 1);
  XSetWMNormalHints(conn_.display(), xid_, hints);
  XFree(hints);
}

void X11Window::setState() {
  const Atoms& a = conn_.atoms();
  long states[2];
  int n = 0;
  if (topmost_) states[n++] = static_cast<long>(a._NET_WM_STATE_ABOVE);
  if (role_ == WindowRole::Dialog) states[n++] = static_cast<long>(a._NET_WM_STATE_MODAL);
  XChangeProperty(conn_.display(), xid_, a._NET_WM_STATE, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(states), n);
}

void X11Window::setIcon(const IconImage& icon) {
  const size_t count = static_cast<size_t>(std::max(icon.width, 0)) * std::max(icon.height, 0);
  if (count == 0 || icon.andMask.size() < count || icon.xorColor.size() < count) return;
  std::vector<long> data;
  data.reserve(2 + count);
  data.push_back(icon.width);
  data.push_back(icon.height);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t colour = icon.xorColor[i] & 0xFFFFFF;
    const bool transparent = icon.andMask[i] && colour == 0;
    data.push_back(transparent ? 0 : static_cast<long>(0xFF000000u | colour));
  }
  XChangeProperty(conn_.display(), xid_, conn_.atoms()._NET_WM_ICON, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()));
}

void X11Window::moveTo(const Rect& frame) {
  const bool resized = frame.width() != frame_.width() || frame.height() != frame_.height();
  frame_ = frame;
  if (resized) setSizeHints();
  sendPresented();
  moveSerial_ = NextRequest(conn_.display());
  XMoveResizeWindow(conn_.display(), xid_, frame.left, frame.top, static_cast<unsigned>(std::max(frame.width(), 1)),
                    static_cast<unsigned>(std::max(frame.height(), 1)));
  if (resized)
    image_ = ImageBuffer::create(conn_, {std::max(frame.width(), 1), std::max(frame.height(), 1)});
}

bool X11Window::noteConfigured(const Rect& frame) {
  if (frame == frame_) return false;
  const bool resized = frame.width() != frame_.width() || frame.height() != frame_.height();
  if (resized) unsent_ = {};  // a new image: the layer presents the new size whole
  frame_ = frame;
  if (resized) image_ = ImageBuffer::create(conn_, {frame.width(), frame.height()});
  return true;
}

void X11Window::show() {
  // A window manager drops _NET_WM_STATE when a window is withdrawn, and
  // reads it only at the next map; on a managed window it must not be
  // written at all.
  if (withdrawn_) setState();
  mapping_ = true;
  hiding_ = false;
  withdrawn_ = false;
  mapDue_ = true;
}

void X11Window::sendMap() {
  if (!mapDue_) return;
  mapDue_ = false;
  XMapWindow(conn_.display(), xid_);
  if (topmost_ && !steppedDown_) sendAbove();
}

void X11Window::stepDown(bool down) {
  if (!topmost_ || steppedDown_ == down) return;
  steppedDown_ = down;
  if (!mapDue_ && !withdrawn_) sendAbove(!down);
}

void X11Window::hide() {
  if (withdrawn_ && !mapped_) return;
  sendMap();
  hiding_ = true;
  mapping_ = false;
  XWithdrawWindow(conn_.display(), xid_, DefaultScreen(conn_.display()));
  withdrawn_ = true;
}

void X11Window::iconify() {
  if (withdrawn_) return;
  sendMap();
  XIconifyWindow(conn_.display(), xid_, DefaultScreen(conn_.display()));
}

void X11Window::noteMapped() {
  restoredByDesktop_ = minimized_ && !mapping_;
  mapped_ = true;
  mapping_ = false;
  minimized_ = false;
}

bool X11Window::noteUnmapped() {
  mapped_ = false;
  if (hiding_) {
    hiding_ = false;
    return false;
  }
  if (withdrawn_) return false;
  minimized_ = true;
  return true;
}

void X11Window::sendAbove(bool on) {
  // After the map only the window manager may change _NET_WM_STATE: ask it.
  const Atoms& a = conn_.atoms();
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = xid_;
  e.xclient.message_type = a._NET_WM_STATE;
  e.xclient.format = 32;
  e.xclient.data.l[0] = on ? 1 : 0;  // add or remove
  e.xclient.data.l[1] = static_cast<long>(a._NET_WM_STATE_ABOVE);
  e.xclient.data.l[2] = 0;
  e.xclient.data.l[3] = 1;  // a normal application
  XSendEvent(conn_.display(), conn_.root(), False, SubstructureNotifyMask | SubstructureRedirectMask, &e);
}

void X11Window::present(const Surface& surface, const Rect& dirty) {
  if (!image_) return;
  const Rect r = dirty.intersect(surface.bounds());
  if (r.empty()) return;
  // A paint presents each drawing call: the pixels are taken now, and go
  // out as one put of what changed when the display sends them (before the
  // program waits, or reads the screen there).
  if (image_->showsOtherThan(surface)) sendPresented();
  image_->write(surface, r);
  unsent_ = unsent_.empty() ? r : unsent_.unite(r);
}

Rect X11Window::unsentOnScreen() const { return unsent_.offset(frame_.left, frame_.top); }

void X11Window::sendPresented() {
  // The map first: a picture put before it would be lost.
  sendMap();
  if (unsent_.empty() || !image_) return;
  lastPutSerial_ = NextRequest(conn_.display());
  lastPut_ = unsent_;
  image_->put(xid_, gc_, unsent_);
  unsent_ = {};
}

bool X11Window::putAfter(const Rect& r, unsigned long serial) const {
  return lastPutSerial_ && serial < lastPutSerial_ && r.intersect(lastPut_) == r;
}

bool X11Window::noteExposed(const Rect& r) {
  const bool first = exposed_.empty();
  if (!r.empty()) exposed_ = first ? r : exposed_.unite(r);
  return first && !exposed_.empty();
}

Rect X11Window::flushExposed() {
  const Rect r = exposed_;
  exposed_ = {};
  if (image_ && !r.empty()) image_->put(xid_, gc_, r);
  return r;
}

}  // namespace tw::display::x11
