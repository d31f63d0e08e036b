#include "controls/context.h"

namespace tw::controls {

std::shared_ptr<Control> Context::find(HWND hwnd) const {
  auto it = controls_.find(hwnd);
  return it == controls_.end() ? nullptr : it->second;
}

void Context::attach(HWND hwnd, std::shared_ptr<Control> control) {
  controls_[hwnd] = std::move(control);
}

void Context::detach(HWND hwnd) { controls_.erase(hwnd); }

Context& context() {
  static Context instance;
  return instance;
}

}  // namespace tw::controls
