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

void PortalSource::setRootSize(Size s) {
  std::lock_guard lock(mutex_);
  root_ = s;
}

Size PortalSource::rootSize() const {
  std::lock_guard lock(mutex_);
  return root_;
}

}  // namespace tw::display::screen::portal
