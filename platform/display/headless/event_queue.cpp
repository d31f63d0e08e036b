#include "display/headless/event_queue.h"

#include <chrono>

namespace tw::display::headless {

void EventQueue::push(const Event& e) {
  std::lock_guard lock(mutex_);
  events_.push_back(e);
  eventReady_.notify_all();
}

bool EventQueue::pop(Event& out, int timeoutMs) {
  std::unique_lock lock(mutex_);
  auto ready = [&] { return !events_.empty() || woken_ || abandoned_; };
  if (!ready()) {
    if (timeoutMs < 0) {
      waitingForever_ = true;
      idleReady_.notify_all();
      eventReady_.wait(lock, ready);
      waitingForever_ = false;
    } else {
      eventReady_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    }
  }
  if (abandoned_) throw ProgramAbandoned{};
  if (woken_) {
    woken_ = false;
    return false;
  }
  if (events_.empty()) return false;
  out = events_.front();
  events_.pop_front();
  return true;
}

void EventQueue::wake() {
  std::lock_guard lock(mutex_);
  woken_ = true;
  eventReady_.notify_all();
}

bool EventQueue::waitIdle(int timeoutMs) {
  std::unique_lock lock(mutex_);
  auto idle = [&] { return idleLocked(); };
  if (timeoutMs < 0) {
    idleReady_.wait(lock, idle);
    return true;
  }
  return idleReady_.wait_for(lock, std::chrono::milliseconds(timeoutMs), idle);
}

void EventQueue::setProgramEnded(bool ended) {
  std::lock_guard lock(mutex_);
  ended_ = ended;
  if (!ended) waitingForever_ = false;
  idleReady_.notify_all();
}

void EventQueue::abandon() {
  std::lock_guard lock(mutex_);
  abandoned_ = true;
  eventReady_.notify_all();
}

bool EventQueue::empty() const {
  std::lock_guard lock(mutex_);
  return events_.empty();
}

}  // namespace tw::display::headless
