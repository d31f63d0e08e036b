#include "display/x11/clipboard.h"

#include <chrono>
#include <cstring>

#include "display/x11/clipboard_formats.h"
#include "display/x11/property.h"

namespace tw::display::x11 {

namespace {

enum class PropertyRead { Ok, Missing, TooLarge };

// Appends the value of a property to `bytes` as the server holds it,
// reading it in pieces. A value larger than `limit` bytes is left unread
// past its first piece. With remove, the server deletes the property as its
// last piece is read.
PropertyRead readProperty(Connection& c, xcb_window_t w, xcb_atom_t property, bool remove, size_t limit,
                          Property& out, std::string& bytes) {
  constexpr uint32_t kPieceUnits = 1 << 16;
  uint32_t offset = 0;
  size_t seen = 0;
  for (;;) {
    Property piece;
    if (!getProperty(c, w, property, XCB_ATOM_ANY, offset, kPieceUnits, remove, piece) ||
        piece.type == XCB_ATOM_NONE)
      return PropertyRead::Missing;
    if (seen + piece.bytes.size() + piece.after > limit) return PropertyRead::TooLarge;
    // A piece must come in whole units unless it is the last.
    if (piece.after != 0 && (piece.bytes.empty() || piece.bytes.size() % 4 != 0)) return PropertyRead::Missing;
    out.type = piece.type;
    out.format = piece.format;
    bytes.append(piece.bytes);
    seen += piece.bytes.size();
    offset += static_cast<uint32_t>(piece.bytes.size() / 4);
    if (piece.after == 0) return PropertyRead::Ok;
  }
}

}  // namespace

xcb_window_t Clipboard::makeHelper() {
  const xcb_window_t w = conn_.newId();
  const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(conn_.xcb(), 0, w, conn_.root(), -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
  return w;
}

Clipboard::Clipboard(Connection& c, EventWaiter& waiter) : conn_(c), waiter_(waiter) { helper_ = makeHelper(); }

Clipboard::~Clipboard() {
  if (transfer_) xcb_destroy_window(conn_.xcb(), transfer_);
  if (helper_) xcb_destroy_window(conn_.xcb(), helper_);
}

void Clipboard::offer(const ClipboardOffer& offer, xcb_timestamp_t time) {
  offer_ = offer;
  png_.clear();
  bmp_.clear();
  pngMade_ = bmpMade_ = false;
  const xcb_atom_t clipboard = conn_.clipboardAtoms().CLIPBOARD;
  xcb_set_selection_owner(conn_.xcb(), helper_, clipboard, time);
  const auto owner = conn_.await<xcb_get_selection_owner_reply_t>(xcb_get_selection_owner(conn_.xcb(), clipboard));
  owned_ = owner && owner->owner == helper_;
  ownTime_ = time;
}

std::vector<xcb_atom_t> Clipboard::dataTargets() const {
  const Atoms& a = conn_.clipboardAtoms();
  std::vector<xcb_atom_t> t;
  if (offer_.hasText) {
    t = {a.UTF8_STRING, a.TEXT_PLAIN_UTF8, XCB_ATOM_STRING, a.TEXT, a.TEXT_PLAIN};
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

bool Clipboard::handle(const xcb_generic_event_t& e) {
  // Every event passes here: the clipboard's atoms are asked for only by
  // the events that are the clipboard's.
  if (eventType(e) == XCB_SELECTION_CLEAR) {
    const auto& clear = reinterpret_cast<const xcb_selection_clear_event_t&>(e);
    if (clear.owner != helper_) return false;
    if (clear.selection == conn_.clipboardAtoms().CLIPBOARD) owned_ = false;
    return true;
  }
  if (eventType(e) == XCB_SELECTION_REQUEST) {
    const auto& request = reinterpret_cast<const xcb_selection_request_event_t&>(e);
    if (request.owner != helper_) return false;
    answer(request);
    return true;
  }
  return false;
}

bool Clipboard::allTaken(const std::vector<xcb_void_cookie_t>& sent, bool* gone) {
  if (sent.empty()) return true;
  // One round trip answers for them all; each one's error is then known.
  const bool synced = conn_.sync();
  bool ok = synced;
  for (xcb_void_cookie_t cookie : sent) {
    if (!synced) {
      xcb_discard_reply(conn_.xcb(), cookie.sequence);
      continue;
    }
    void* none = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (xcb_poll_for_reply(conn_.xcb(), cookie.sequence, &none, &error) && error) {
      ok = false;
      if (error->error_code == XCB_WINDOW && gone) *gone = true;
    }
    std::free(none);
    std::free(error);
  }
  return ok;
}

void Clipboard::answer(const xcb_selection_request_event_t& r) {
  const Atoms& a = conn_.clipboardAtoms();
  xcb_selection_notify_event_t n{};
  n.response_type = XCB_SELECTION_NOTIFY;
  n.requestor = r.requestor;
  n.selection = r.selection;
  n.target = r.target;
  n.time = r.time;
  n.property = XCB_ATOM_NONE;

  // Older clients give no property: the target names it then.
  const xcb_atom_t property = r.property == XCB_ATOM_NONE ? r.target : r.property;
  bool ok = owned_ && r.selection == a.CLIPBOARD && (r.time == XCB_CURRENT_TIME || r.time >= ownTime_);
  // A requestor may vanish at any point: every request to it is checked.
  // Whatever failed (a property atom that does not exist, a value the
  // server refused), the requestor hears of it: it would wait otherwise.
  std::vector<xcb_void_cookie_t> sent;
  if (ok) {
    if (r.target == a.MULTIPLE)
      ok = r.property != XCB_ATOM_NONE && convertMultiple(r.requestor, r.property, sent);
    else
      ok = convert(r.target, r.requestor, property, sent);
  }
  bool gone = false;
  if (!allTaken(sent, &gone)) ok = false;
  if (gone) return;  // nobody left to tell
  if (ok) n.property = property;
  // It may go before the notice reaches it: that error is nobody's concern.
  xcb_discard_reply(conn_.xcb(),
                    xcb_send_event_checked(conn_.xcb(), 0, r.requestor, XCB_EVENT_MASK_NO_EVENT,
                                           reinterpret_cast<const char*>(&n))
                        .sequence);
  conn_.flush();
}

bool Clipboard::writeProperty(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type, int format,
                              const void* data, size_t count, std::vector<xcb_void_cookie_t>& sent) {
  // What one property may carry: the server's largest request less the
  // request's own header. Larger answers would need INCR; ours never are.
  const size_t bytes = count * (format / 8);
  if (bytes + 64 > conn_.maxRequestBytes()) return false;
  sent.push_back(setProperty(conn_, requestor, property, type, format, data, count, true));
  return true;
}

bool Clipboard::convert(xcb_atom_t target, xcb_window_t requestor, xcb_atom_t property,
                        std::vector<xcb_void_cookie_t>& sent) {
  const Atoms& a = conn_.clipboardAtoms();
  if (target == a.TARGETS) {
    std::vector<uint32_t> list = {a.TARGETS, a.MULTIPLE, a.TIMESTAMP, a.SAVE_TARGETS};
    for (xcb_atom_t t : dataTargets()) list.push_back(t);
    return writeProperty(requestor, property, XCB_ATOM_ATOM, 32, list.data(), list.size(), sent);
  }
  if (target == a.TIMESTAMP) {
    const uint32_t t = ownTime_;
    return writeProperty(requestor, property, XCB_ATOM_INTEGER, 32, &t, 1, sent);
  }
  if (target == a.SAVE_TARGETS) {
    // Only a clipboard manager asks this of an owner; the answer carries nothing.
    return writeProperty(requestor, property, a.NULL_ATOM, 32, nullptr, 0, sent);
  }
  if (offer_.hasText) {
    // CF_TEXT ends at its first NUL.
    const std::string text = offer_.text.substr(0, std::strlen(offer_.text.c_str()));
    if (target == a.UTF8_STRING || target == a.TEXT_PLAIN_UTF8) {
      const std::string utf8 = offeredText(text, false);
      return writeProperty(requestor, property, target, 8, utf8.data(), utf8.size(), sent);
    }
    const std::string latin1 = offeredText(text, true);
    if (target == XCB_ATOM_STRING || target == a.TEXT)  // TEXT is never a reply type
      return writeProperty(requestor, property, XCB_ATOM_STRING, 8, latin1.data(), latin1.size(), sent);
    if (target == a.TEXT_PLAIN)
      return writeProperty(requestor, property, a.TEXT_PLAIN, 8, latin1.data(), latin1.size(), sent);
  }
  if (offer_.hasImage) {
    if (target == a.IMAGE_PNG || target == a.IMAGE_BMP) {
      const std::vector<uint8_t>& file = target == a.IMAGE_PNG ? png() : bmp();
      if (file.empty()) return false;
      return writeProperty(requestor, property, target, 8, file.data(), file.size(), sent);
    }
  }
  return false;
}

bool Clipboard::convertMultiple(xcb_window_t requestor, xcb_atom_t property, std::vector<xcb_void_cookie_t>& sent) {
  Property pairs;
  std::string bytes;
  if (readProperty(conn_, requestor, property, false, kMaxMultipleBytes, pairs, bytes) != PropertyRead::Ok ||
      pairs.format != 32)
    return false;
  std::vector<uint32_t> list(bytes.size() / 4);
  std::memcpy(list.data(), bytes.data(), list.size() * 4);
  for (size_t i = 0; i + 1 < list.size(); i += 2) {
    const xcb_atom_t target = list[i];
    const xcb_atom_t into = list[i + 1];
    bool ok = into != XCB_ATOM_NONE && target != conn_.clipboardAtoms().MULTIPLE;
    if (ok) {
      // Each pair on its own: one bad property atom fails its pair only.
      std::vector<xcb_void_cookie_t> pair;
      bool gone = false;
      ok = convert(target, requestor, into, pair);
      ok = allTaken(pair, &gone) && ok;
      if (gone) return false;
    }
    // A pair that failed gets None for its property (ICCCM 2.6.2).
    if (!ok) list[i + 1] = XCB_ATOM_NONE;
  }
  return writeProperty(requestor, property, pairs.type, 32, list.data(), list.size(), sent);
}

bool Clipboard::fetchText(std::string& out, xcb_timestamp_t time) {
  const xcb_atom_t clipboard = conn_.clipboardAtoms().CLIPBOARD;
  const auto reply = conn_.await<xcb_get_selection_owner_reply_t>(xcb_get_selection_owner(conn_.xcb(), clipboard));
  const xcb_window_t owner = reply ? reply->owner : xcb_window_t{XCB_WINDOW_NONE};
  if (owner == XCB_WINDOW_NONE) return false;
  if (owner == helper_) {
    if (!owned_ || !offer_.hasText) return false;
    out = offer_.text.substr(0, std::strlen(offer_.text.c_str()));
    return true;
  }
  // One deadline for the whole paste, however the owner paces it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFetchTimeoutMs);
  out.clear();
  xcb_atom_t type = XCB_ATOM_NONE;
  Answer a = readSelection(conn_.clipboardAtoms().UTF8_STRING, time, deadline, out, type);
  // An owner that does not answer at all is not asked twice.
  if (a == Answer::Refused) a = readSelection(XCB_ATOM_STRING, time, deadline, out, type);
  if (a != Answer::Data) {
    std::string().swap(out);
    return false;
  }
  // Some owners answer any text target with what they hold: the reply's
  // type, not our request, says which encoding came.
  toPastedText(out, type == XCB_ATOM_STRING);
  return true;
}

int Clipboard::remainingMs(Deadline deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

xcb_window_t Clipboard::transferWindow() {
  if (!transfer_) transfer_ = makeHelper();
  return transfer_;
}

void Clipboard::abandonTransfer() {
  // The owner may still be sending: the window it writes to goes, and with
  // it the property and every event and chunk still to come. Deleting the
  // property first would ask the owner for one more chunk while the window
  // is still there. The next paste gets a new window.
  if (!transfer_) return;
  const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
  xcb_change_window_attributes(conn_.xcb(), transfer_, XCB_CW_EVENT_MASK, &none);
  xcb_destroy_window(conn_.xcb(), transfer_);
  conn_.flush();
  transfer_ = 0;
}

Clipboard::Answer Clipboard::readSelection(xcb_atom_t target, xcb_timestamp_t time, Deadline deadline,
                                           std::string& bytes, xcb_atom_t& type) {
  const Atoms& a = conn_.clipboardAtoms();
  const xcb_window_t w = transferWindow();
  xcb_delete_property(conn_.xcb(), w, a.TW_SELECTION);
  xcb_convert_selection(conn_.xcb(), w, a.CLIPBOARD, target, a.TW_SELECTION, time);
  const xcb_atom_t clipboard = a.CLIPBOARD;
  auto isReply = [w, clipboard](const xcb_generic_event_t& ev) {
    const auto& n = reinterpret_cast<const xcb_selection_notify_event_t&>(ev);
    return eventType(ev) == XCB_SELECTION_NOTIFY && n.requestor == w && n.selection == clipboard;
  };
  const EventPtr e = waiter_.waitFor(isReply, remainingMs(deadline));
  if (!e) {
    abandonTransfer();
    return Answer::Abandoned;
  }
  const xcb_atom_t answered = reinterpret_cast<const xcb_selection_notify_event_t&>(*e).property;
  if (answered == XCB_ATOM_NONE) return Answer::Refused;
  Property p;
  bytes.clear();
  switch (readProperty(conn_, w, answered, true, kMaxPasteBytes, p, bytes)) {
    case PropertyRead::Ok: break;
    case PropertyRead::Missing: return Answer::Refused;
    case PropertyRead::TooLarge:
      abandonTransfer();
      return Answer::Abandoned;
  }
  type = p.type;
  if (p.type == a.INCR) {
    // Its value is the least size the owner will send.
    uint32_t least = 0;
    if (p.format == 32 && bytes.size() >= 4) std::memcpy(&least, bytes.data(), 4);
    const bool tooLarge = least > kMaxPasteBytes;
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

bool Clipboard::readIncremental(xcb_window_t w, Deadline deadline, std::string& bytes) {
  // Reading the INCR marker deleted it, which starts the transfer; each
  // chunk arrives as a new value, a zero-length one ends it.
  const xcb_atom_t property = conn_.clipboardAtoms().TW_SELECTION;
  auto isChunk = [w, property](const xcb_generic_event_t& ev) {
    const auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(ev);
    return eventType(ev) == XCB_PROPERTY_NOTIFY && p.window == w && p.atom == property &&
           p.state == XCB_PROPERTY_NEW_VALUE;
  };
  for (;;) {
    if (!waiter_.waitFor(isChunk, remainingMs(deadline))) return false;
    const size_t before = bytes.size();
    Property p;
    if (readProperty(conn_, w, property, true, kMaxPasteBytes - before, p, bytes) != PropertyRead::Ok) return false;
    if (bytes.size() == before) return true;
  }
}

void Clipboard::handOver(xcb_timestamp_t time) {
  if (!owned_) return;
  const Atoms& a = conn_.clipboardAtoms();
  const auto manager =
      conn_.await<xcb_get_selection_owner_reply_t>(xcb_get_selection_owner(conn_.xcb(), a.CLIPBOARD_MANAGER));
  if (!manager || manager->owner == XCB_WINDOW_NONE) return;
  std::vector<uint32_t> targets;
  for (xcb_atom_t t : dataTargets()) targets.push_back(t);
  setProperty(conn_, helper_, a.TW_SAVE_TARGETS, XCB_ATOM_ATOM, 32, targets.data(), targets.size());
  xcb_convert_selection(conn_.xcb(), helper_, a.CLIPBOARD_MANAGER, a.SAVE_TARGETS, a.TW_SAVE_TARGETS, time);
  const xcb_window_t helper = helper_;
  const xcb_atom_t managerAtom = a.CLIPBOARD_MANAGER, save = a.SAVE_TARGETS;
  auto isDone = [helper, managerAtom, save](const xcb_generic_event_t& ev) {
    const auto& n = reinterpret_cast<const xcb_selection_notify_event_t&>(ev);
    return eventType(ev) == XCB_SELECTION_NOTIFY && n.requestor == helper && n.selection == managerAtom &&
           n.target == save;
  };
  waiter_.waitFor(isDone, kHandOverTimeoutMs);
}

}  // namespace tw::display::x11
