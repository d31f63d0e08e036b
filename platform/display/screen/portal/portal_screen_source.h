// A portal route as a screen source: the portal works on a thread of its
// own (PortalSource); this side, on the program's thread, reads its latest
// frame, and learns of new frames through a pipe the backend polls.
//
// Waiting, after markStale() (the user released the pipette or pressed a
// key):
// - ScreenCast frames come when the screen changes, at the compositor's
//   next frame. A read waits up to kQuietMs (three frames at 60 Hz) for a
//   frame that arrived after the mark; when none comes, the screen did not
//   change and the latest frame still shows it.
// - Screenshot frames come only when asked for: the mark asks for a shot
//   and the read waits for it, up to kShotWaitMs (a shot of a large screen
//   takes over half a second), else fails, and so do all reads until that
//   shot comes (it then repaints). Marks in quick succession (a
//   held arrow key) read the latest shot without waiting; the shot they
//   asked for repaints the magnifier when it comes.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "display/screen/portal/portal_source.h"
#include "display/screen/screen_source.h"

namespace tw::display::screen::portal {

class PortalScreenSource final : public ScreenSource {
 public:
  enum class Kind { ScreenCast, Screenshot };

  static constexpr int kQuietMs = 50;
  static constexpr int kShotWaitMs = 1000;
  // How long make() waits to see whether the route works at all. Longer
  // means the desktop is asking the user: the source is kept and comes
  // alive when the user agrees.
  static constexpr int kStartWaitMs = 3000;

  // Null when the route fails within kStartWaitMs. fallback: a screen cast
  // that fails later turns into screenshots.
  static std::unique_ptr<ScreenSource> make(Kind kind, const SourceContext& ctx, bool fallback);

  ~PortalScreenSource() override;
  const char* name() const override;
  bool read(const Rect& r, uint32_t* dst) override;
  int pollFd() override { return pipe_[0]; }
  void dispatch(bool readable) override;
  bool takeNewFrame() override;
  void markStale() override;

 private:
  using Clock = std::chrono::steady_clock;
  PortalScreenSource(Kind kind, const SourceContext& ctx, bool fallback);
  void start(Kind kind);
  void drain();
  // Waits up to ms for the pipe; false when the time ran out.
  bool waitPipe(int ms);
  // Until the state leaves Starting and a frame is in, at most ms.
  void waitStarted(int ms);
  void remember(const Rect& r, const uint32_t* px);

  Kind kind_;
  SourceContext ctx_;
  bool fallback_;
  std::unique_ptr<PortalSource> source_;
  int pipe_[2] = {-1, -1};
  bool stale_ = false;
  Clock::time_point staleSince_{};
  Clock::time_point lastMark_{};
  bool waitForShot_ = false;
  bool behind_ = false;  // the shot after the last mark has not come in time
  // What recent reads returned, to tell whether a new frame changes it.
  struct Shown {
    Rect r;
    std::vector<uint32_t> px;
  };
  std::vector<Shown> shown_;
  uint64_t checkedSerial_ = 0;
  bool toldFailure_ = false;
};

}  // namespace tw::display::screen::portal
