#include "display/x11/clipboard.h"

#include <chrono>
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

struct PropertyType {
  Atom type = None;
  int format = 0;
};

enum class PropertyRead { Ok, Missing, TooLarge };

// Appends the value of a property to `bytes` (format 32 items as longs, as
// Xlib gives them), reading it in pieces. A value larger than `limit` bytes
// (as the server holds it) is left unread past its first piece. With
// remove, the server deletes the property as its last piece is read.
PropertyRead readProperty(Display* dpy, ::Window w, Atom property, bool remove, size_t limit, PropertyType& out,
                          std::string& bytes) {
  constexpr long kPieceUnits = 1 << 16;
  long offset = 0;
  size_t seen = 0;
  for (;;) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, property, offset, kPieceUnits, remove ? True : False, AnyPropertyType, &type,
                           &format, &count, &after, &data) != Success)
      return PropertyRead::Missing;
    if (type == None) {
      if (data) XFree(data);
      return PropertyRead::Missing;
    }
    const size_t serverBytes = count * (format / 8);
    if (seen + serverBytes + after > limit) {
      if (data) XFree(data);
      return PropertyRead::TooLarge;
    }
    const size_t itemSize = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
    out.type = type;
    out.format = format;
    if (data) {
      bytes.append(reinterpret_cast<const char*>(data), count * itemSize);
      XFree(data);
    }
    seen += serverBytes;
    offset += static_cast<long>(serverBytes / 4);
    if (after == 0) return PropertyRead::Ok;
  }
}

}  // namespace

Clipboard::Clipboard(Connection& c, EventWaiter& waiter) : conn_(c), waiter_(waiter) {
  XSetWindowAttributes attrs{};
  attrs.event_mask = PropertyChangeMask;
  helper_ = XCreateWindow(c.display(), c.root(), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask,
                          &attrs);
}

Clipboard::~Clipboard() {
  if (transfer_) XDestroyWindow(conn_.display(), transfer_);
  if (helper_) XDestroyWindow(conn_.display(), helper_);
}

void Clipboard::offer(const ClipboardOffer& offer, Time time) {
  offer_ = offer;
  png_.clear();
  bmp_.clear();
  pngMade_ = bmpMade_ = false;
  Display* dpy = conn_.display();
  const Atom clipboard = conn_.clipboardAtoms().CLIPBOARD;
  XSetSelectionOwner(dpy, clipboard, helper_, time);
  owned_ = XGetSelectionOwner(dpy, clipboard) == helper_;
  ownTime_ = time;
}

std::vector<Atom> Clipboard::dataTargets() const {
  const Atoms& a = conn_.clipboardAtoms();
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
  // Every event passes here: the clipboard's atoms are asked for only by
  // the events that are the clipboard's.
  if (e.type == SelectionClear && e.xselectionclear.window == helper_) {
    if (e.xselectionclear.selection == conn_.clipboardAtoms().CLIPBOARD) owned_ = false;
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
  const Atoms& a = conn_.clipboardAtoms();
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
  // Whatever failed (a property atom that does not exist, a value the
  // server refused), the requestor hears of it: it would wait otherwise.
  ErrorTrap trap(dpy);
  if (ok) {
    if (r.target == a.MULTIPLE)
      ok = r.property != None && convertMultiple(r.requestor, r.property);
    else
      ok = convert(r.target, r.requestor, property);
  }
  const int failed = trap.check();
  if (failed == BadWindow) return;  // nobody left to tell
  if (ok && failed == Success) n.property = property;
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
  const Atoms& a = conn_.clipboardAtoms();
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
    const std::string text = offer_.text.substr(0, std::strlen(offer_.text.c_str()));
    if (target == a.UTF8_STRING || target == a.TEXT_PLAIN_UTF8) {
      const std::string utf8 = offeredText(text, false);
      return writeProperty(requestor, property, target, 8, utf8.data(), utf8.size());
    }
    const std::string latin1 = offeredText(text, true);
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
  PropertyType pairs;
  std::string bytes;
  if (readProperty(dpy, requestor, property, false, kMaxMultipleBytes, pairs, bytes) != PropertyRead::Ok ||
      pairs.format != 32)
    return false;
  std::vector<long> list(bytes.size() / sizeof(long));
  std::memcpy(list.data(), bytes.data(), list.size() * sizeof(long));
  for (size_t i = 0; i + 1 < list.size(); i += 2) {
    const Atom target = static_cast<Atom>(list[i]);
    const Atom into = static_cast<Atom>(list[i + 1]);
    bool ok = into != None && target != conn_.clipboardAtoms().MULTIPLE;
    if (ok) {
      // Each pair on its own: one bad property atom fails its pair only.
      ErrorTrap pair(dpy);
      ok = convert(target, requestor, into);
      const int failed = pair.check();
      if (failed == BadWindow) return false;
      ok = ok && failed == Success;
    }
    // A pair that failed gets None for its property (ICCCM 2.6.2).
    if (!ok) list[i + 1] = None;
  }
  return writeProperty(requestor, property, pairs.type, 32, list.data(), list.size());
}

bool Clipboard::fetchText(std::string& out, Time time) {
  Display* dpy = conn_.display();
  const Atom clipboard = conn_.clipboardAtoms().CLIPBOARD;
  const ::Window owner = XGetSelectionOwner(dpy, clipboard);
  if (owner == None) return false;
  if (owner == helper_) {
    if (!owned_ || !offer_.hasText) return false;
    out = offer_.text.substr(0, std::strlen(offer_.text.c_str()));
    return true;
  }
  // One deadline for the whole paste, however the owner paces it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFetchTimeoutMs);
  out.clear();
  Atom type = None;
  Answer a = readSelection(conn_.clipboardAtoms().UTF8_STRING, time, deadline, out, type);
  // An owner that does not answer at all is not asked twice.
  if (a == Answer::Refused) a = readSelection(XA_STRING, time, deadline, out, type);
  if (a != Answer::Data) {
    std::string().swap(out);
    return false;
  }
  // Some owners answer any text target with what they hold: the reply's
  // type, not our request, says which encoding came.
  toPastedText(out, type == XA_STRING);
  return true;
}

int Clipboard::remainingMs(Deadline deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

::Window Clipboard::transferWindow() {
  if (!transfer_) {
    XSetWindowAttributes attrs{};
    attrs.event_mask = PropertyChangeMask;
    transfer_ = XCreateWindow(conn_.display(), conn_.root(), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent,
                              CWEventMask, &attrs);
  }
  return transfer_;
}

void Clipboard::abandonTransfer() {
  // The owner may still be sending: the window it writes to goes, and with
  // it the property and every event and chunk still to come. Deleting the
  // property first would ask the owner for one more chunk while the window
  // is still there. The next paste gets a new window.
  if (!transfer_) return;
  Display* dpy = conn_.display();
  XSelectInput(dpy, transfer_, NoEventMask);
  XDestroyWindow(dpy, transfer_);
  XFlush(dpy);
  transfer_ = 0;
}

Clipboard::Answer Clipboard::readSelection(Atom target, Time time, Deadline deadline, std::string& bytes,
                                           Atom& type) {
  Display* dpy = conn_.display();
  const Atoms& a = conn_.clipboardAtoms();
  const ::Window w = transferWindow();
  XDeleteProperty(dpy, w, a.TW_SELECTION);
  XConvertSelection(dpy, a.CLIPBOARD, target, a.TW_SELECTION, w, time);
  XEvent e;
  const Atom clipboard = a.CLIPBOARD;
  auto isReply = [w, clipboard](const XEvent& ev) {
    return ev.type == SelectionNotify && ev.xselection.requestor == w && ev.xselection.selection == clipboard;
  };
  if (!waiter_.waitFor(isReply, e, remainingMs(deadline))) {
    abandonTransfer();
    return Answer::Abandoned;
  }
  if (e.xselection.property == None) return Answer::Refused;
  PropertyType p;
  bytes.clear();
  switch (readProperty(dpy, w, e.xselection.property, true, kMaxPasteBytes, p, bytes)) {
    case PropertyRead::Ok: break;
    case PropertyRead::Missing: return Answer::Refused;
    case PropertyRead::TooLarge:
      abandonTransfer();
      return Answer::Abandoned;
  }
  type = p.type;
  if (p.type == a.INCR) {
    // Its value is the least size the owner will send.
    const bool tooLarge = p.format == 32 && bytes.size() >= sizeof(long) &&
                          static_cast<unsigned long>(*reinterpret_cast<const long*>(bytes.data())) > kMaxPasteBytes;
    bytes.clear();
    // The chunks carry the real type; text is all we ask for.
    type = target;
    if (!tooLarge && readIncremental(w, deadline, bytes)) return Answer::Data;
    bytes.clear();
    abandonTransfer();
    return Answer::Abandoned;
  }
  if (p.format != 8) return Answer::Refused;
  return Answer::Data;
}

bool Clipboard::readIncremental(::Window w, Deadline deadline, std::string& bytes) {
  // Reading the INCR marker deleted it, which starts the transfer; each
  // chunk arrives as a new value, a zero-length one ends it.
  Display* dpy = conn_.display();
  const Atom property = conn_.clipboardAtoms().TW_SELECTION;
  auto isChunk = [w, property](const XEvent& ev) {
    return ev.type == PropertyNotify && ev.xproperty.window == w && ev.xproperty.atom == property &&
           ev.xproperty.state == PropertyNewValue;
  };
  for (;;) {
    XEvent e;
    if (!waiter_.waitFor(isChunk, e, remainingMs(deadline))) return false;
    const size_t before = bytes.size();
    PropertyType p;
    if (readProperty(dpy, w, property, true, kMaxPasteBytes - before, p, bytes) != PropertyRead::Ok) return false;
    if (bytes.size() == before) return true;
  }
}

void Clipboard::handOver(Time time) {
  if (!owned_) return;
  Display* dpy = conn_.display();
  const Atoms& a = conn_.clipboardAtoms();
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
