#include "display/x11/reply_watchdog.h"

#include <sys/socket.h>

namespace tw::display::x11 {

ReplyWatchdog::~ReplyWatchdog() {
  {
    std::lock_guard<std::mutex> lock(m_);
    stop_ = true;
  }
  cv_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void ReplyWatchdog::arm(std::chrono::milliseconds limit) {
  std::lock_guard<std::mutex> lock(m_);
  // Within an armed stretch the outermost deadline holds.
  if (depth_++ > 0 || fired_) return;
  deadline_ = Clock::now() + limit;
  armed_ = true;
  if (!thread_.joinable())
    thread_ = std::thread([this] { run(); });
  else
    cv_.notify_one();
}

void ReplyWatchdog::disarm() {
  std::lock_guard<std::mutex> lock(m_);
  if (depth_ > 0 && --depth_ == 0) armed_ = false;
}

bool ReplyWatchdog::fired() const {
  std::lock_guard<std::mutex> lock(m_);
  return fired_;
}

void ReplyWatchdog::run() {
  std::unique_lock<std::mutex> lock(m_);
  while (!stop_) {
    if (!armed_) {
      cv_.wait(lock);
      continue;
    }
    // Woken early by nothing but the end: an arm moves the deadline later
    // only, and a disarm is seen when the deadline comes.
    cv_.wait_until(lock, deadline_);
    if (stop_ || !armed_ || Clock::now() < deadline_) continue;
    fired_ = true;
    armed_ = false;
    shutdown(fd_, SHUT_RDWR);
  }
}

}  // namespace tw::display::x11
