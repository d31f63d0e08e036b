#include "display/x11/x11_window.h"

#include <unistd.h>

#include <vector>

#include "display/x11/clipboard_formats.h"
#include "display/x11/property.h"

namespace tw::display::x11 {

namespace {

constexpr uint32_t kWindowEvents =
    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
    XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
    XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_FOCUS_CHANGE |
    XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;

// ICCCM's WM_HINTS and WM_NORMAL_HINTS flags and states.
constexpr uint32_t kInputHint = 1, kStateHint = 2, kNormalState = 1, kIconicState = 3;
constexpr uint32_t kPPosition = 4, kPMinSize = 16, kPMaxSize = 32;

}  // namespace

X11Window::X11Window(Connection& c, const WindowSpec& desc, xcb_window_t owner, xcb_cursor_t cursor)
    : conn_(c), role_(desc.role), topmost_(desc.topmost), frame_(desc.frame) {
  xcb_connection_t* x = c.xcb();
  // A dialog's or a menu's type and state are of the later atoms.
  const Atoms& a = desc.role == WindowRole::Dialog || desc.role == WindowRole::Popup ? c.laterAtoms() : c.atoms();
  const uint16_t w = static_cast<uint16_t>(std::max(frame_.width(), 1));
  const uint16_t h = static_cast<uint16_t>(std::max(frame_.height(), 1));
  // In the order of their mask bits. No background: the server would clear
  // exposed parts before we answer.
  const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, desc.role == WindowRole::Popup ? 1u : 0u, kWindowEvents,
                             c.colormap(), cursor};
  xid_ = c.newId();
  xcb_create_window(x, static_cast<uint8_t>(c.depth()), xid_, c.root(), static_cast<int16_t>(frame_.left),
                    static_cast<int16_t>(frame_.top), w, h, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, c.visual(),
                    XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK |
                        XCB_CW_COLORMAP | XCB_CW_CURSOR,
                    values);
  parent_ = c.root();
  const uint32_t noExposures = 0;
  gc_ = c.newId();
  xcb_create_gc(x, gc_, xid_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);

  // Instance and class as desktops match them (launchers, rules).
  static constexpr char kClass[] = "tintwell\0Tintwell";
  setProperty(c, xid_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, kClass, sizeof kClass);
  setTitle(desc.title);
  setSizeHints();

  const uint32_t hints[9] = {kInputHint | kStateHint, 1, kNormalState};
  setProperty(c, xid_, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, hints, 9);
  const uint32_t protocols[] = {a.WM_DELETE_WINDOW};
  setProperty(c, xid_, a.WM_PROTOCOLS, XCB_ATOM_ATOM, 32, protocols, 1);
  const uint32_t pid = static_cast<uint32_t>(getpid());
  setProperty(c, xid_, a._NET_WM_PID, XCB_ATOM_CARDINAL, 32, &pid, 1);
  char host[256] = "";
  if (gethostname(host, sizeof host - 1) == 0) setString(c, xid_, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, host);

  // We draw the frame ourselves: ask for none (flags: decorations; none).
  const uint32_t motif[5] = {2, 0, 0, 0, 0};
  setProperty(c, xid_, a._MOTIF_WM_HINTS, a._MOTIF_WM_HINTS, 32, motif, 5);

  const uint32_t type = desc.role == WindowRole::Dialog  ? a._NET_WM_WINDOW_TYPE_DIALOG
                        : desc.role == WindowRole::Popup ? a._NET_WM_WINDOW_TYPE_POPUP_MENU
                                                         : a._NET_WM_WINDOW_TYPE_NORMAL;
  setProperty(c, xid_, a._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 32, &type, 1);
  if (owner) setProperty(c, xid_, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, &owner, 1);
  setState();
  if (desc.icon) setIcon(*desc.icon);

  image_ = ImageBuffer::create(c, {w, h});
}

X11Window::~X11Window() {
  image_.reset();
  xcb_connection_t* x = conn_.xcb();
  if (gc_) xcb_free_gc(x, gc_);
  if (xid_) xcb_destroy_window(x, xid_);
  conn_.flush();
}

// Titles are UTF-8, the layer's ANSI code page; the ICCCM names are Latin-1.
void X11Window::setTitle(const std::string& utf8) {
  const Atoms& a = conn_.atoms();
  const std::string latin1 = utf8ToLatin1(utf8);
  setString(conn_, xid_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, latin1);
  setString(conn_, xid_, XCB_ATOM_WM_ICON_NAME, XCB_ATOM_STRING, latin1);
  setString(conn_, xid_, a._NET_WM_NAME, a.UTF8_STRING, utf8);
  setString(conn_, xid_, a._NET_WM_ICON_NAME, a.UTF8_STRING, utf8);
}

void X11Window::setSizeHints() {
  // A fixed size: the frame we draw has no sizing border.
  uint32_t hints[18] = {};
  hints[0] = kPPosition | kPMinSize | kPMaxSize;
  hints[1] = static_cast<uint32_t>(frame_.left);
  hints[2] = static_cast<uint32_t>(frame_.top);
  hints[5] = hints[7] = static_cast<uint32_t>(std::max(frame_.width(), 1));
  hints[6] = hints[8] = static_cast<uint32_t>(std::max(frame_.height(), 1));
  setProperty(conn_, xid_, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, hints, 18);
}

void X11Window::setState() {
  const Atoms& a = conn_.atoms();
  uint32_t states[2];
  int n = 0;
  if (topmost_) states[n++] = a._NET_WM_STATE_ABOVE;
  if (role_ == WindowRole::Dialog) states[n++] = a._NET_WM_STATE_MODAL;
  setProperty(conn_, xid_, a._NET_WM_STATE, XCB_ATOM_ATOM, 32, states, static_cast<size_t>(n));
}

void X11Window::setIcon(const IconImage& icon) {
  const size_t count = static_cast<size_t>(std::max(icon.width, 0)) * std::max(icon.height, 0);
  if (count == 0 || icon.andMask.size() < count || icon.xorColor.size() < count) return;
  std::vector<uint32_t> data;
  data.reserve(2 + count);
  data.push_back(static_cast<uint32_t>(icon.width));
  data.push_back(static_cast<uint32_t>(icon.height));
  for (size_t i = 0; i < count; ++i) {
    const uint32_t colour = icon.xorColor[i] & 0xFFFFFF;
    const bool transparent = icon.andMask[i] && colour == 0;
    data.push_back(transparent ? 0 : 0xFF000000u | colour);
  }
  if (data.size() * 4 + 32 > conn_.maxRequestBytes()) return;
  setProperty(conn_, xid_, conn_.atoms()._NET_WM_ICON, XCB_ATOM_CARDINAL, 32, data.data(), data.size());
}

void X11Window::moveTo(const Rect& frame) {
  const bool resized = frame.width() != frame_.width() || frame.height() != frame_.height();
  frame_ = frame;
  if (resized) setSizeHints();
  sendPresented();
  const uint32_t values[] = {static_cast<uint32_t>(frame.left), static_cast<uint32_t>(frame.top),
                             static_cast<uint32_t>(std::max(frame.width(), 1)),
                             static_cast<uint32_t>(std::max(frame.height(), 1))};
  moveSerial_ = xcb_configure_window(conn_.xcb(), xid_,
                                     XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                         XCB_CONFIG_WINDOW_HEIGHT,
                                     values)
                    .sequence;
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
  xcb_map_window(conn_.xcb(), xid_);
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
  // Withdrawn as ICCCM 4.1.4 asks: the unmap, and a synthetic UnmapNotify
  // to the root for a window manager that reparented it.
  xcb_unmap_window(conn_.xcb(), xid_);
  xcb_unmap_notify_event_t e{};
  e.response_type = XCB_UNMAP_NOTIFY;
  e.event = conn_.root();
  e.window = xid_;
  xcb_send_event(conn_.xcb(), 0, conn_.root(),
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&e));
  withdrawn_ = true;
}

void X11Window::iconify() {
  if (withdrawn_) return;
  sendMap();
  conn_.askWindowManager(xid_, conn_.laterAtoms().WM_CHANGE_STATE, kIconicState);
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
  // After the map only the window manager may change _NET_WM_STATE: ask it
  // (add or remove, the state, none, a normal application).
  const Atoms& a = conn_.atoms();
  conn_.askWindowManager(xid_, a._NET_WM_STATE, on ? 1 : 0, a._NET_WM_STATE_ABOVE, 0, 1);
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
  lastPutSerial_ = image_->put(xid_, gc_, unsent_);
  lastPut_ = unsent_;
  unsent_ = {};
}

bool X11Window::putAfter(const Rect& r, unsigned serial) const {
  return lastPutSerial_ && static_cast<int>(serial - lastPutSerial_) < 0 && r.intersect(lastPut_) == r;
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
