#include "display/x11/clipboard.h"

#include <cstring>

#include "display/x11/clipboard_formats.h"
#include "display/x11/error_trap.h"

namespace tw::display::x11 {

namespace {

// What one property may carry: the server's largest request less the
// request's own header. Larger answers would need INCR; ours never are.
size_t maxPropertyBytes(Display* dpy) {
  long units = XExtendedMaxRequestSize(dpy);
  if (units == 0) units = XMaxRequestSize(dpy);
  return static_cast<size_t>(units) * 4 - 64;
}

struct Property {
  Atom type = None;
  int format = 0;
  std::string bytes;  // format 32 items are longs, as Xlib gives them
  unsigned long items = 0;
};

bool readProperty(Display* dpy, ::Window w, Atom property, bool remove, Property& out) {
  out = {};
  long offset = 0;
  for (;;) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, property, offset, 1 << 16, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success)
      return false;
    if (type == None) {
      if (data) XFree(data);
      return false;
    }
    const size_t itemSize = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
    out.type = type;
    out.format = format;
    out.items += count;
    if (data) {
      out.bytes.append(reinterpret_cast<const char*>(data), count * itemSize);
      XFree(data);
    }
    offset += static_cast<long>(count * (format / 8) / 4);
    if (after == 0) break;
  }
  if (remove) XDeleteProperty(dpy, w, property);
  return true;
}

}  // namespace

Clipboard::Clipboard(Connection& c, EventWaiter& waiter) : conn_(c), waiter_(waiter) {
  XSetWindowAttributes attrs{};
  attrs.event_mask = PropertyChangeMask;
  helper_ = XCreateWindow(c.display(), c.root(), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask,
                          &attrs);
}

Clipboard::~Clipboard() {
  if (helper_) XDestroyWindow(conn_.display(), helper_);
}

void Clipboard::offer(const ClipboardOffer& offer, Time time) {
  offer_ = offer;
  png_.clear();
  bmp_.clear();
  pngMade_ = bmpMade_ = false;
  Display* dpy = conn_.display();
  const Atom clipboard = conn_.atoms().CLIPBOARD;
  XSetSelectionOwner(dpy, clipboard, helper_, time);
  owned_ = XGetSelectionOwner(dpy, clipboard) == helper_;
  ownTime_ = time;
}

std::vector<Atom> Clipboard::dataTargets() const {
  const Atoms& a = conn_.atoms();
  std::vector<Atom> t;
  if (offer_.hasText) {
    t = {a.UTF8_STRING, a.TEXT_PLAIN_UTF8, XA_STRING, a.TEXT, a.TEXT_PLAIN};
  } else if (offer_.hasImage && offer_.image.width() > 0 && offer_.image.height() > 0) {
    t = {a.IMAGE_PNG, a.IMAGE_BMP};
  }
  return t;
}

const std::vector<uint8_t>& Clipboard::png() {
  if (!pngMade_) png_ = encodePng(offer_.image);
  pngMade_ = true;
  return png_;
}

const std::vector<uint8_t>& Clipboard::bmp() {
  if (!bmpMade_) bmp_ = encodeBmp(offer_.image);
  bmpMade_ = true;
  return bmp_;
}

bool Clipboard::handle(const XEvent& e) {
  const Atom clipboard = conn_.atoms().CLIPBOARD;
  if (e.type == SelectionClear && e.xselectionclear.window == helper_) {
    if (e.xselectionclear.selection == clipboard) owned_ = false;
    return true;
  }
  if (e.type == SelectionRequest && e.xselectionrequest.owner == helper_) {
    answer(e.xselectionrequest);
    return true;
  }
  return false;
}

void Clipboard::answer(const XSelectionRequestEvent& r) {
  Display* dpy = conn_.display();
  const Atoms& a = conn_.atoms();
  XEvent reply{};
  XSelectionEvent& n = reply.xselection;
  n.type = SelectionNotify;
  n.display = dpy;
  n.requestor = r.requestor;
  n.selection = r.selection;
  n.target = r.target;
  n.time = r.time;
  n.property = None;

  // Older clients give no property: the target names it then.
  const Atom property = r.property == None ? r.target : r.property;
  bool ok = owned_ && r.selection == a.CLIPBOARD && (r.time == CurrentTime || r.time >= ownTime_);
  // A requestor may vanish at any point: every request to it is trapped.
  ErrorTrap trap(dpy);
  if (ok) {
    if (r.target == a.MULTIPLE)
      ok = r.property != None && convertMultiple(r.requestor, r.property);
    else
      ok = convert(r.target, r.requestor, property);
  }
  if (trap.check() != Success) return;
  if (ok) n.property = property;
  XSendEvent(dpy, r.requestor, False, NoEventMask, &reply);
  trap.check();
}

bool Clipboard::writeProperty(::Window requestor, Atom property, Atom type, int format, const void* data,
                              size_t count) {
  Display* dpy = conn_.display();
  const size_t bytes = count * (format / 8);
  if (bytes > maxPropertyBytes(dpy)) return false;
  XChangeProperty(dpy, requestor, property, type, format, PropModeReplace,
                  static_cast<const unsigned char*>(data), static_cast<int>(count));
  return true;
}

bool Clipboard::convert(Atom target, ::Window requestor, Atom property) {
  const Atoms& a = conn_.atoms();
  if (target == a.TARGETS) {
    std::vector<long> list = {static_cast<long>(a.TARGETS), static_cast<long>(a.MULTIPLE),
                              static_cast<long>(a.TIMESTAMP), static_cast<long>(a.SAVE_TARGETS)};
    for (Atom t : dataTargets()) list.push_back(static_cast<long>(t));
    return writeProperty(requestor, property, XA_ATOM, 32, list.data(), list.size());
  }
  if (target == a.TIMESTAMP) {
    long t = static_cast<long>(ownTime_);
    return writeProperty(requestor, property, XA_INTEGER, 32, &t, 1);
  }
  if (target == a.SAVE_TARGETS) {
    // Only a clipboard manager asks this of an owner; the answer carries nothing.
    return writeProperty(requestor, property, a.NULL_ATOM, 32, nullptr, 0);
  }
  if (offer_.hasText) {
    // CF_TEXT ends at its first NUL.
    const std::string latin1 = offer_.text.substr(0, std::strlen(offer_.text.c_str()));
    if (target == a.UTF8_STRING || target == a.TEXT_PLAIN_UTF8) {
      const std::string utf8 = latin1ToUtf8(latin1);
      return writeProperty(requestor, property, target, 8, utf8.data(), utf8.size());
    }
    if (target == XA_STRING || target == a.TEXT)  // TEXT is never a reply type
      return writeProperty(requestor, property, XA_STRING, 8, latin1.data(), latin1.size());
    if (target == a.TEXT_PLAIN)
      return writeProperty(requestor, property, a.TEXT_PLAIN, 8, latin1.data(), latin1.size());
  }
  if (offer_.hasImage) {
    if (target == a.IMAGE_PNG || target == a.IMAGE_BMP) {
      const std::vector<uint8_t>& file = target == a.IMAGE_PNG ? png() : bmp();
      if (file.empty()) return false;
      return writeProperty(requestor, property, target, 8, file.data(), file.size());
    }
  }
  return false;
}

bool Clipboard::convertMultiple(::Window requestor, Atom property) {
  Display* dpy = conn_.display();
  Property pairs;
  if (!readProperty(dpy, requestor, property, false, pairs) || pairs.format != 32) return false;
  std::vector<long> list(pairs.items);
  std::memcpy(list.data(), pairs.bytes.data(), list.size() * sizeof(long));
  for (size_t i = 0; i + 1 < list.size(); i += 2) {
    const Atom target = static_cast<Atom>(list[i]);
    const Atom into = static_cast<Atom>(list[i + 1]);
    const bool ok = into != None && target != conn_.atoms().MULTIPLE && convert(target, requestor, into);
    // A pair that failed gets None for its property (ICCCM 2.6.2).
    if (!ok) list[i + 1] = None;
  }
  return writeProperty(requestor, property, pairs.type, 32, list.data(), list.size());
}

bool Clipboard::fetchText(std::string& out, Time time) {
  Display* dpy = conn_.display();
  const Atom clipboard = conn_.atoms().CLIPBOARD;
  const ::Window owner = XGetSelectionOwner(dpy, clipboard);
  if (owner == None) return false;
  if (owner == helper_) {
    if (!owned_ || !offer_.hasText) return false;
    out = offer_.text.substr(0, std::strlen(offer_.text.c_str()));
    return true;
  }
  std::string bytes;
  Atom type = None;
  Answer a = readSelection(conn_.atoms().UTF8_STRING, time, bytes, type);
  // An owner that does not answer at all is not asked twice.
  if (a == Answer::Refused) a = readSelection(XA_STRING, time, bytes, type);
  if (a != Answer::Data) return false;
  // Some owners answer any text target with what they hold: the reply's
  // type, not our request, says which encoding came.
  out = std::move(bytes);
  toPastedText(out, type == XA_STRING);
  return true;
}

Clipboard::Answer Clipboard::readSelection(Atom target, Time time, std::string& bytes, Atom& type) {
  Display* dpy = conn_.display();
  const Atoms& a = conn_.atoms();
  XDeleteProperty(dpy, helper_, a.TW_SELECTION);
  XConvertSelection(dpy, a.CLIPBOARD, target, a.TW_SELECTION, helper_, time);
  XEvent e;
  const ::Window helper = helper_;
  const Atom clipboard = a.CLIPBOARD;
  auto isReply = [helper, clipboard](const XEvent& ev) {
    return ev.type == SelectionNotify && ev.xselection.requestor == helper && ev.xselection.selection == clipboard;
  };
  if (!waiter_.waitFor(isReply, e, kFetchTimeoutMs)) return Answer::Silent;
  if (e.xselection.property == None) return Answer::Refused;
  Property p;
  if (!readProperty(dpy, helper_, e.xselection.property, true, p)) return Answer::Refused;
  type = p.type;
  if (p.type == a.INCR) {
    // The chunks carry the real type; text is all we ask for.
    type = target;
    return readIncremental(bytes) ? Answer::Data : Answer::Silent;
  }
  if (p.format != 8) return Answer::Refused;
  bytes = std::move(p.bytes);
  return Answer::Data;
}

bool Clipboard::readIncremental(std::string& bytes) {
  // The property was deleted on reading the INCR marker, which starts the
  // transfer; each chunk arrives as a new value, a zero-length one ends it.
  Display* dpy = conn_.display();
  const ::Window helper = helper_;
  const Atom property = conn_.atoms().TW_SELECTION;
  auto isChunk = [helper, property](const XEvent& ev) {
    return ev.type == PropertyNotify && ev.xproperty.window == helper && ev.xproperty.atom == property &&
           ev.xproperty.state == PropertyNewValue;
  };
  bytes.clear();
  for (;;) {
    XEvent e;
    if (!waiter_.waitFor(isChunk, e, kFetchTimeoutMs)) return false;
    Property p;
    if (!readProperty(dpy, helper_, property, true, p)) return false;
    if (p.bytes.empty()) return true;
    bytes += p.bytes;
  }
}

void Clipboard::handOver(Time time) {
  if (!owned_) return;
  Display* dpy = conn_.display();
  const Atoms& a = conn_.atoms();
  if (XGetSelectionOwner(dpy, a.CLIPBOARD_MANAGER) == None) return;
  std::vector<long> targets;
  for (Atom t : dataTargets()) targets.push_back(static_cast<long>(t));
  XChangeProperty(dpy, helper_, a.TW_SAVE_TARGETS, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(targets.data()), static_cast<int>(targets.size()));
  XConvertSelection(dpy, a.CLIPBOARD_MANAGER, a.SAVE_TARGETS, a.TW_SAVE_TARGETS, helper_, time);
  const ::Window helper = helper_;
  const Atom manager = a.CLIPBOARD_MANAGER, save = a.SAVE_TARGETS;
  auto isDone = [helper, manager, save](const XEvent& ev) {
    return ev.type == SelectionNotify && ev.xselection.requestor == helper && ev.xselection.selection == manager &&
           ev.xselection.target == save;
  };
  XEvent e;
  waiter_.waitFor(isDone, e, kHandOverTimeoutMs);
}

}  // namespace tw::display::x11
