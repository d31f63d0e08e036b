// The deadline of a wait inside libxcb. libxcb reads a packet whose header
// has come to its end, blocking, whatever the call that reads: a server
// whose reply claims more than it sends holds the program there for ever.
// While armed, a thread of its own waits for the deadline, and past it
// shuts the connection's socket down, which ends libxcb's read (and with
// it the connection).
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tw::display::x11 {

class ReplyWatchdog {
 public:
  using Clock = std::chrono::steady_clock;
  explicit ReplyWatchdog(int fd) : fd_(fd) {}
  ~ReplyWatchdog();
  ReplyWatchdog(const ReplyWatchdog&) = delete;
  ReplyWatchdog& operator=(const ReplyWatchdog&) = delete;

  // The socket is shut down unless disarm() comes within `limit` (and at
  // most kLookEvery later); arms nest, the outermost's deadline holding.
  void arm(std::chrono::milliseconds limit);
  void disarm();
  // Whether the deadline passed (the socket is shut down).
  bool fired() const;

 private:
  void run();
  static constexpr std::chrono::seconds kLookEvery{1};

  const int fd_;
  mutable std::mutex m_;
  std::condition_variable cv_;
  std::thread thread_;  // started at the first arm()
  Clock::time_point deadline_{};
  int depth_ = 0;
  bool armed_ = false;
  bool fired_ = false;
  bool stop_ = false;
};

// Arms a watchdog for as long as it lives.
class ArmedWatchdog {
 public:
  ArmedWatchdog(ReplyWatchdog& w, std::chrono::milliseconds limit) : w_(w) { w_.arm(limit); }
  ~ArmedWatchdog() { w_.disarm(); }
  ArmedWatchdog(const ArmedWatchdog&) = delete;
  ArmedWatchdog& operator=(const ArmedWatchdog&) = delete;

 private:
  ReplyWatchdog& w_;
};

}  // namespace tw::display::x11
