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
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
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
  // It looks once a second rather than being woken by each arm: a wake of
  // this thread at every read would cost more than the reads.
  std::unique_lock<std::mutex> lock(m_);
  while (!stop_) {
    cv_.wait_for(lock, kLookEvery);
    if (stop_ || !armed_ || Clock::now() < deadline_) continue;
    fired_ = true;
    armed_ = false;
    shutdown(fd_, SHUT_RDWR);
  }
}

}  // namespace tw::display::x11
