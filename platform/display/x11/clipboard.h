// The CLIPBOARD selection: owned with an unmapped helper window of ours,
// answered in the desktop's text and image forms, read back for paste, and
// handed to a clipboard manager at exit so that a copy outlives us.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "display/x11/connection.h"

namespace tw::display::x11 {

// Waits for an X event that `match` accepts, at most timeoutMs, while every
// other event goes on to its usual handling (nothing is lost); null when
// none came in time.
class EventWaiter {
 public:
  virtual ~EventWaiter() = default;
  virtual EventPtr waitFor(const std::function<bool(const xcb_generic_event_t&)>& match, int timeoutMs) = 0;
};

class Clipboard {
 public:
  Clipboard(Connection& c, EventWaiter& waiter);
  ~Clipboard();
  Clipboard(const Clipboard&) = delete;
  Clipboard& operator=(const Clipboard&) = delete;

  xcb_window_t helper() const { return helper_; }
  bool owns() const { return owned_; }

  // time: that of the input event that asked for the copy.
  void offer(const ClipboardOffer& offer, xcb_timestamp_t time);
  bool fetchText(std::string& out, xcb_timestamp_t time);
  // SelectionRequest and SelectionClear; true when e was one of ours.
  bool handle(const xcb_generic_event_t& e);
  // At exit: when a clipboard manager runs, lets it take our contents.
  void handOver(xcb_timestamp_t time);

  // A paste ends within this, however the owner paces its answer, and
  // takes no more text than a field could use.
  static constexpr int kFetchTimeoutMs = 1500;
  static constexpr size_t kMaxPasteBytes = size_t{1} << 20;
  static constexpr int kHandOverTimeoutMs = 2000;
  // The list of a MULTIPLE request: thousands of pairs.
  static constexpr size_t kMaxMultipleBytes = 64 * 1024;

 private:
  void answer(const xcb_selection_request_event_t& r);
  // The checked requests that wrote the answer, which are 0 when one
  // could not be made.
  bool convert(xcb_atom_t target, xcb_window_t requestor, xcb_atom_t property, std::vector<xcb_void_cookie_t>& sent);
  bool convertMultiple(xcb_window_t requestor, xcb_atom_t property, std::vector<xcb_void_cookie_t>& sent);
  bool writeProperty(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type, int format, const void* data,
                     size_t count, std::vector<xcb_void_cookie_t>& sent);
  // Whether every one of them was taken; BadWindow in *gone.
  bool allTaken(const std::vector<xcb_void_cookie_t>& sent, bool* gone);
  std::vector<xcb_atom_t> dataTargets() const;
  const std::vector<uint8_t>& png();
  const std::vector<uint8_t>& bmp();
  using Deadline = std::chrono::steady_clock::time_point;
  static int remainingMs(Deadline deadline);
  enum class Answer { Data, Refused, Abandoned };
  // type: that of the reply, which decides how its bytes are read.
  Answer readSelection(xcb_atom_t target, xcb_timestamp_t time, Deadline deadline, std::string& bytes,
                       xcb_atom_t& type);
  bool readIncremental(xcb_window_t w, Deadline deadline, std::string& bytes);
  // The window a paste's answer is written to, made anew after a transfer
  // was given up.
  xcb_window_t transferWindow();
  xcb_window_t makeHelper();
  void abandonTransfer();

  Connection& conn_;
  EventWaiter& waiter_;
  xcb_window_t helper_ = 0;
  xcb_window_t transfer_ = 0;
  bool owned_ = false;
  xcb_timestamp_t ownTime_ = 0;
  ClipboardOffer offer_;
  std::vector<uint8_t> png_, bmp_;
  bool pngMade_ = false, bmpMade_ = false;
};

}  // namespace tw::display::x11
