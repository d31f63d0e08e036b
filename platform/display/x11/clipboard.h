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
// other event goes on to its usual handling (nothing is lost).
class EventWaiter {
 public:
  virtual ~EventWaiter() = default;
  virtual bool waitFor(const std::function<bool(const XEvent&)>& match, XEvent& out, int timeoutMs) = 0;
};

class Clipboard {
 public:
  Clipboard(Connection& c, EventWaiter& waiter);
  ~Clipboard();
  Clipboard(const Clipboard&) = delete;
  Clipboard& operator=(const Clipboard&) = delete;

  ::Window helper() const { return helper_; }
  bool owns() const { return owned_; }

  // time: that of the input event that asked for the copy.
  void offer(const ClipboardOffer& offer, Time time);
  bool fetchText(std::string& out, Time time);
  // SelectionRequest and SelectionClear; true when e was one of ours.
  bool handle(const XEvent& e);
  // At exit: when a clipboard manager runs, lets it take our contents.
  void handOver(Time time);

  // A paste ends within this, however the owner paces its answer, and
  // takes no more text than a field could use.
  static constexpr int kFetchTimeoutMs = 1500;
  static constexpr size_t kMaxPasteBytes = size_t{1} << 20;
  static constexpr int kHandOverTimeoutMs = 2000;
  // The list of a MULTIPLE request: thousands of pairs.
  static constexpr size_t kMaxMultipleBytes = 64 * 1024;

 private:
  void answer(const XSelectionRequestEvent& r);
  bool convert(Atom target, ::Window requestor, Atom property);
  bool convertMultiple(::Window requestor, Atom property);
  bool writeProperty(::Window requestor, Atom property, Atom type, int format, const void* data, size_t count);
  std::vector<Atom> dataTargets() const;
  const std::vector<uint8_t>& png();
  const std::vector<uint8_t>& bmp();
  using Deadline = std::chrono::steady_clock::time_point;
  static int remainingMs(Deadline deadline);
  enum class Answer { Data, Refused, Abandoned };
  // type: that of the reply, which decides how its bytes are read.
  Answer readSelection(Atom target, Time time, Deadline deadline, std::string& bytes, Atom& type);
  bool readIncremental(::Window w, Deadline deadline, std::string& bytes);
  // The window a paste's answer is written to, made anew after a transfer
  // was given up.
  ::Window transferWindow();
  void abandonTransfer();

  Connection& conn_;
  EventWaiter& waiter_;
  ::Window helper_ = 0;
  ::Window transfer_ = 0;
  bool owned_ = false;
  Time ownTime_ = 0;
  ClipboardOffer offer_;
  std::vector<uint8_t> png_, bmp_;
  bool pngMade_ = false, bmpMade_ = false;
};

}  // namespace tw::display::x11
