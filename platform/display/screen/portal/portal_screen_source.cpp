#include "display/screen/portal/portal_screen_source.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/screen/portal/portal_bus.h"
#include "display/screen/portal/portal_notices.h"
#include "display/screen/portal/portal_routes.h"

namespace tw::display::screen::portal {

namespace {

// Reads larger than this are not remembered for takeNewFrame(): the
// program reads small squares (the magnifier, a capture area, a pixel).
constexpr long kMaxShownPixels = 128 * 128;
constexpr size_t kMaxShown = 4;
// The parts of the screen recent reads asked for: the magnifier's square at
// each zoom, the capture area, a pixel.
constexpr size_t kMaxAsked = 4;

int remainingMs(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

PortalScreenSource::PortalScreenSource(Kind kind, const SourceContext& ctx, bool fallback)
    : kind_(kind), ctx_(ctx), fallback_(fallback) {
  if (pipe2(pipe_, O_NONBLOCK | O_CLOEXEC) != 0) pipe_[0] = pipe_[1] = -1;
  start(kind);
}

PortalScreenSource::~PortalScreenSource() {
  source_.reset();  // joins its thread: nothing writes to the pipe after
  for (int fd : pipe_)
    if (fd >= 0) close(fd);
}

void PortalScreenSource::start(Kind kind) {
  kind_ = kind;
  source_.reset();
  const int fd = pipe_[1];
  auto wake = [fd] {
    const char c = 1;
    [[maybe_unused]] ssize_t n = write(fd, &c, 1);
  };
  if (kind == Kind::ScreenCast)
    source_ = std::make_unique<ScreenCastSource>(wake);
  else
    source_ = std::make_unique<ScreenshotSource>(wake);
  if (ctx_.rootSize) source_->setRootSize(ctx_.rootSize());
  checkedSerial_ = 0;
  seenState_ = PortalSource::State::Idle;
  // A read that failed on the route given up asks the next one.
  if (asked_ && (behind_ || missed_)) source_->want();
}

std::unique_ptr<ScreenSource> PortalScreenSource::make(Kind kind, const SourceContext& ctx,
                                                       bool fallback) {
  // Without a session bus no portal can answer; whether the portal itself
  // works is learnt in the background, as starting it may take a while.
  const std::atomic<bool> never{false};
  std::string why;
  if (!PortalBus::open(never, why)) return nullptr;
  std::unique_ptr<PortalScreenSource> s(new PortalScreenSource(kind, ctx, fallback));
  if (s->pipe_[0] < 0) return nullptr;
  return s;
}

const char* PortalScreenSource::name() const {
  return kind_ == Kind::ScreenCast ? "screencast" : "screenshot";
}

void PortalScreenSource::drain() {
  char buf[64];
  while (::read(pipe_[0], buf, sizeof buf) > 0) {
  }
}

bool PortalScreenSource::waitPipe(int ms) {
  pollfd p{pipe_[0], POLLIN, 0};
  int r;
  do r = poll(&p, 1, ms);
  while (r < 0 && errno == EINTR);
  drain();
  return r > 0;
}

void PortalScreenSource::markStale() {
  stale_ = true;
  previousMark_ = staleSince_;
  staleSince_ = Clock::now();
  if (ctx_.rootSize) source_->setRootSize(ctx_.rootSize());
}

bool PortalScreenSource::covered(const Rect& r) const {
  for (const Rect& a : askedRects_)
    if (a.intersect(r) == r) return true;
  return false;
}

void PortalScreenSource::noteAsked(const Rect& r) {
  for (auto it = askedRects_.begin(); it != askedRects_.end(); ++it)
    if (*it == r) {
      askedRects_.erase(it);
      break;
    }
  if (askedRects_.size() == kMaxAsked) askedRects_.erase(askedRects_.begin());
  askedRects_.push_back(r);
}

void PortalScreenSource::waitFresh() {
  using State = PortalSource::State;
  const bool open = source_->state() == State::Live && source_->liveSince() <= staleSince_;
  // An open stream that sends nothing for one and a half frames shows a
  // screen that did not change; otherwise the frame asked for must come.
  int wait = open ? source_->frameIntervalMs() * 3 / 2 : kMaxWaitMs;
  // Shots come at most so often: moves in quick succession (a held arrow
  // key) wait for none, and the newest shot repaints when it comes.
  if (kind_ == Kind::Screenshot &&
      staleSince_ - previousMark_ < std::chrono::milliseconds(ScreenshotSource::kMinIntervalMs))
    wait = 0;
  const auto deadline = staleSince_ + std::chrono::milliseconds(wait);
  while (source_->frameTime() < staleSince_) {
    const State s = source_->state();
    if (s == State::Failed || s == State::Refused) break;
    const int left = remainingMs(deadline);
    if (left == 0) break;
    waitPipe(left);
  }
  behind_ = !open && source_->frameTime() < staleSince_;
}

bool PortalScreenSource::read(const Rect& r, uint32_t* dst) {
  if (r.empty()) return true;
  if (ctx_.parentWindow) source_->setParent(ctx_.parentWindow());
  const bool moved = !covered(r);
  // After a move, what was read before it is no longer on show.
  if (stale_ && moved) {
    askedRects_.clear();
    shown_.clear();
  }
  noteAsked(r);
  if (!asked_) {
    // The first read: the route starts now, in the background.
    asked_ = true;
    stale_ = true;
    staleSince_ = Clock::now();
    source_->want();
    behind_ = true;
  } else if (stale_ && moved) {
    // The user acted and the sample point moved: the screen as it is now.
    stale_ = false;
    source_->want();
    waitFresh();
  }
  if (behind_ && source_->frameTime() >= staleSince_) behind_ = false;
  uint64_t serial = 0;
  if (behind_ || !source_->read(r, dst, &serial)) {
    missed_ = true;
    missedSerial_ = source_->serial();
    return false;
  }
  if (checkedSerial_ == 0) checkedSerial_ = serial;
  remember(r, dst);
  return true;
}

void PortalScreenSource::remember(const Rect& r, const uint32_t* px) {
  const long n = static_cast<long>(r.width()) * r.height();
  if (n > kMaxShownPixels) return;
  for (auto it = shown_.begin(); it != shown_.end(); ++it)
    if (it->r == r) {
      shown_.erase(it);
      break;
    }
  if (shown_.size() == kMaxShown) shown_.erase(shown_.begin());
  shown_.push_back({r, std::vector<uint32_t>(px, px + n)});
}

void PortalScreenSource::tell(const std::string& cause, const std::string& text) {
  if (!told_.insert(cause).second) return;
  if (!notice_.empty()) notice_ += "\n\n";
  notice_ += text;
}

std::string PortalScreenSource::takeNotice() {
  std::string n;
  n.swap(notice_);
  return n;
}

void PortalScreenSource::dispatch(bool readable) {
  using State = PortalSource::State;
  if (readable) drain();
  const State s = source_->state();
  if (s == seenState_) return;
  seenState_ = s;
  stateChanged_ = true;
  if (s == State::Refused) {
    const auto answer = source_->answer();
    const bool atOnce = answer == PortalSource::Answer::Declined && source_->answeredAtOnce();
    tell(std::string(name()) + "/" + std::to_string(static_cast<int>(answer)) + (atOnce ? "/now" : ""),
         refusalNotice(kind_ == Kind::Screenshot, answer, atOnce));
  } else if (s == State::Failed) {
    if (fallback_ && kind_ == Kind::ScreenCast) {
      std::fprintf(stderr,
                   "tintwell: the screen cast does not work here (%s): reading the screen "
                   "through the portal's Screenshot instead\n",
                   source_->failure().c_str());
      fallback_ = false;
      start(Kind::Screenshot);
      return;
    }
    tell("failed", failureNotice(source_->failure()));
  }
}

bool PortalScreenSource::takeNewFrame() {
  using State = PortalSource::State;
  if (stateChanged_) {
    // Once a state: the windows that show the screen show what it gives.
    stateChanged_ = false;
    const State s = source_->state();
    if (s == State::Failed || s == State::Refused) {
      shown_.clear();
      return missed_ || behind_;
    }
  }
  const uint64_t serial = source_->serial();
  if (serial == 0 || serial == checkedSerial_) return false;
  checkedSerial_ = serial;
  if (missed_ && serial > missedSerial_ && !(behind_ && source_->frameTime() < staleSince_)) {
    // The frame a read went without: the program reads again.
    missed_ = false;
    return true;
  }
  bool changed = false;
  std::vector<uint32_t> now;
  for (Shown& s : shown_) {
    now.resize(s.px.size());
    if (!source_->read(s.r, now.data())) continue;
    if (now != s.px) {
      s.px.swap(now);
      changed = true;
    }
  }
  return changed;
}

std::unique_ptr<ScreenSource> makeScreenCastSource(const SourceContext& ctx) {
  const char* forced = std::getenv("TINTWELL_SCREEN");
  const bool fallback = !forced || std::strcmp(forced, "screencast") != 0;
  return PortalScreenSource::make(PortalScreenSource::Kind::ScreenCast, ctx, fallback);
}

std::unique_ptr<ScreenSource> makeScreenshotSource(const SourceContext& ctx) {
  return PortalScreenSource::make(PortalScreenSource::Kind::Screenshot, ctx, false);
}

}  // namespace tw::display::screen::portal
