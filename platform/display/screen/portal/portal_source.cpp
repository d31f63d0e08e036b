#include "display/screen/portal/portal_source.h"

#include <cstdio>

namespace tw::display::screen::portal {

std::string PortalSource::failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

void PortalSource::fail(const std::string& why) {
  {
    std::lock_guard lock(mutex_);
    if (state_ == State::Failed) return;
    failure_ = why;
  }
  state_ = State::Failed;
  std::fprintf(stderr, "tintwell: the desktop portal's %s gives no screen: %s\n", name(),
               why.c_str());
  notify();
}

void PortalSource::refuse(Answer answer, const std::string& why, bool atOnce) {
  {
    std::lock_guard lock(mutex_);
    if (state_ == State::Failed) return;
    failure_ = why;
  }
  answer_ = answer;
  answeredAtOnce_ = atOnce;
  state_ = State::Refused;
  std::fprintf(stderr, "tintwell: the desktop portal's %s: %s\n", name(), why.c_str());
  notify();
}

void PortalSource::setState(State s) {
  if (state_ == State::Failed || state_ == s) return;
  state_ = s;
  notify();
}

void PortalSource::setParent(const std::string& handle) {
  std::lock_guard lock(mutex_);
  parent_ = handle;
}

std::string PortalSource::parent() const {
  std::lock_guard lock(mutex_);
  return parent_;
}

void PortalSource::setRootSize(Size s) {
  std::lock_guard lock(mutex_);
  root_ = s;
}

Size PortalSource::rootSize() const {
  std::lock_guard lock(mutex_);
  return root_;
}

}  // namespace tw::display::screen::portal
