#include "display/screen/portal/portal_screen_source.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/screen/portal/portal_routes.h"

namespace tw::display::screen::portal {

namespace {

// Reads larger than this are not remembered for takeNewFrame(): the
// program reads small squares (the magnifier, a capture area, a pixel).
constexpr long kMaxShownPixels = 128 * 128;
constexpr size_t kMaxShown = 4;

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
  toldFailure_ = false;
}

std::unique_ptr<ScreenSource> PortalScreenSource::make(Kind kind, const SourceContext& ctx,
                                                       bool fallback) {
  std::unique_ptr<PortalScreenSource> s(new PortalScreenSource(kind, ctx, fallback));
  if (s->pipe_[0] < 0) return nullptr;
  s->waitStarted(kStartWaitMs);
  if (s->source_->state() == PortalSource::State::Failed) return nullptr;
  if (s->source_->state() == PortalSource::State::Starting)
    std::fprintf(stderr, "tintwell: waiting for the desktop to let Tintwell see the screen (%s)\n",
                 s->name());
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

void PortalScreenSource::waitStarted(int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (source_->state() == PortalSource::State::Starting) {
    const int left = remainingMs(deadline);
    if (left == 0) return;
    waitPipe(left);
  }
  // A live stream's first frame comes at the compositor's next frame, or
  // (some producers) only once the screen changes: a short wait.
  const auto first = std::min(deadline, Clock::now() + std::chrono::milliseconds(kQuietMs * 4));
  while (source_->state() == PortalSource::State::Live && source_->serial() == 0) {
    const int left = remainingMs(first);
    if (left == 0) return;
    waitPipe(left);
  }
}

void PortalScreenSource::markStale() {
  const Clock::time_point now = Clock::now();
  // A mark soon after the last one (a held key) reads what there is.
  waitForShot_ = kind_ == Kind::Screenshot &&
                 now - lastMark_ >= std::chrono::milliseconds(ScreenshotSource::kMinIntervalMs);
  lastMark_ = now;
  stale_ = true;
  staleSince_ = now;
  if (ctx_.rootSize) source_->setRootSize(ctx_.rootSize());
  source_->refresh();
}

bool PortalScreenSource::read(const Rect& r, uint32_t* dst) {
  if (r.empty()) return true;
  if (stale_) {
    stale_ = false;
    const bool shot = kind_ == Kind::Screenshot;
    if (!shot || waitForShot_) {
      const auto deadline =
          staleSince_ + std::chrono::milliseconds(shot ? kShotWaitMs : kQuietMs);
      while (source_->frameTime() < staleSince_ &&
             source_->state() != PortalSource::State::Failed) {
        const int left = remainingMs(deadline);
        if (left == 0) break;
        waitPipe(left);
      }
      // A shot from before the user's action would show the wrong screen:
      // every read fails until the shot asked for comes.
      behind_ = shot && source_->frameTime() < staleSince_;
    }
  }
  if (behind_) {
    if (source_->frameTime() < staleSince_) return false;
    behind_ = false;
  }
  if (source_->state() == PortalSource::State::Failed) return false;
  uint64_t serial = 0;
  if (!source_->read(r, dst, &serial)) return false;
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

void PortalScreenSource::dispatch(bool readable) {
  if (readable) drain();
  if (source_->state() == PortalSource::State::Failed && fallback_ && kind_ == Kind::ScreenCast) {
    std::fprintf(stderr, "tintwell: reading the screen through the portal's Screenshot instead\n");
    fallback_ = false;
    start(Kind::Screenshot);
  }
}

bool PortalScreenSource::takeNewFrame() {
  if (source_->state() == PortalSource::State::Failed) {
    // Once: the windows that show the screen show that it is gone.
    if (toldFailure_) return false;
    toldFailure_ = true;
    shown_.clear();
    return true;
  }
  const uint64_t serial = source_->serial();
  if (serial == 0 || serial == checkedSerial_) return false;
  checkedSerial_ = serial;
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
