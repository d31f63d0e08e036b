// A portal route as a screen source: the portal works on a thread of its
// own (PortalSource); this side, on the program's thread, reads its latest
// frame, and learns of new frames through a pipe the backend polls.
//
// Nothing here waits for the portal to start: the program's windows show
// at once, and the first read asks for pixels. A read that has none fails
// (the program shows no colour); when the frame it missed comes,
// takeNewFrame() says so and the program reads again.
//
// Pixels are asked for only when a read needs them: the first read, and
// after markStale() (the user released the pipette or pressed a key) the
// first read of a part of the screen no recent read covered, which is a
// sample point that moved. A repaint of what was already read (after a copy
// button, a menu, a zoom step) reads the frame there is. Such a read waits
// for a frame begun after the mark, at most ScreenSource::kMaxWaitMs (moves
// faster than the shots' rate limit, none):
// - ScreenCast, with the share open since before the mark: frames come
//   when the screen changes, at the compositor's next frame. One and a
//   half frame intervals without one mean the screen did not change.
// - ScreenCast with the share closed, and Screenshot: the read fails, and
//   so do all reads until the frame asked for comes (it then repaints).
//
// The user's answers are respected: a declined or ended share, or a
// question left unanswered, is not overridden by another route; the user
// is told once for each cause (takeNotice()), and the next pick asks
// again. Only a route that does not work here gives way to the next one.
#pragma once

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "display/screen/portal/portal_source.h"
#include "display/screen/screen_source.h"

namespace tw::display::screen::portal {

class PortalScreenSource final : public ScreenSource {
 public:
  enum class Kind { ScreenCast, Screenshot };

  // fallback: a screen cast that does not work here turns into screenshots.
  // Null when there is no session bus (or the source's pipe cannot be made).
  static std::unique_ptr<ScreenSource> make(Kind kind, const SourceContext& ctx, bool fallback);

  ~PortalScreenSource() override;
  const char* name() const override;
  bool read(const Rect& r, uint32_t* dst) override;
  int pollFd() override { return pipe_[0]; }
  void dispatch(bool readable) override;
  bool takeNewFrame() override;
  void markStale() override;
  std::string takeNotice() override;
  bool asking() const override { return source_ && source_->asking(); }

 private:
  using Clock = std::chrono::steady_clock;
  PortalScreenSource(Kind kind, const SourceContext& ctx, bool fallback);
  void start(Kind kind);
  void drain();
  // Waits up to ms for the pipe; false when the time ran out.
  bool waitPipe(int ms);
  // After a want(): waits for a frame newer than the mark, as far as the
  // route's frames make it worth it; behind_ says whether one came.
  void waitFresh();
  // Whether r lies within a part of the screen recently read.
  bool covered(const Rect& r) const;
  void noteAsked(const Rect& r);
  void remember(const Rect& r, const uint32_t* px);
  void tell(const std::string& cause, const std::string& text);

  Kind kind_;
  SourceContext ctx_;
  bool fallback_;
  std::unique_ptr<PortalSource> source_;
  int pipe_[2] = {-1, -1};
  bool asked_ = false;   // the first read has asked for pixels
  bool stale_ = false;   // the user acted since the last read that wanted pixels
  Clock::time_point staleSince_{};
  Clock::time_point previousMark_{};
  bool behind_ = false;  // reads fail until a frame newer than staleSince_
  bool missed_ = false;  // a read failed: the next frame repaints
  uint64_t missedSerial_ = 0;  // the latest frame when it failed
  PortalSource::State seenState_ = PortalSource::State::Idle;
  bool stateChanged_ = false;
  std::vector<Rect> askedRects_;  // what recent reads asked for
  // What recent reads returned, to tell whether a new frame changes it.
  struct Shown {
    Rect r;
    std::vector<uint32_t> px;
  };
  std::vector<Shown> shown_;
  uint64_t checkedSerial_ = 0;
  std::set<std::string> told_;  // the causes the user has been told of
  std::string notice_;
};

}  // namespace tw::display::screen::portal
