// How often we may restack our topmost windows over another client's
// without a window manager. A client that raises itself whenever it is
// covered would otherwise keep both of us raising for as long as it runs:
// a few restacks are allowed at once and a few more each second, and when
// they are spent the other client is left on top until the stacking
// changes again once some have come back.
#pragma once

#include <algorithm>
#include <chrono>

namespace tw::display::x11 {

class RestackBudget {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr double kBurst = 5;
  static constexpr double kPerSecond = 2;

  // True when one restack may go now, which spends it.
  bool take(Clock::time_point now) {
    const double seconds = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    tokens_ = std::min(kBurst, tokens_ + std::max(seconds, 0.0) * kPerSecond);
    if (tokens_ < 1) return false;
    tokens_ -= 1;
    return true;
  }

 private:
  double tokens_ = kBurst;
  Clock::time_point last_ = Clock::now();
};

}  // namespace tw::display::x11
