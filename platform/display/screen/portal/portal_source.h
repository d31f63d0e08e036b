// The two screen sources the desktop portal offers, for Wayland desktops
// whose compositor lets no client capture the screen directly:
//   ScreenCastSource  a live PipeWire stream of one monitor (ScreenCast)
//   ScreenshotSource  frozen frames, one Screenshot of the whole screen per
//                     refresh()
// Each talks to the portal on a thread of its own and hands finished frames
// over under a lock; wake runs (on that thread) whenever a new frame is
// ready or the source has failed, so the program's loop never waits on the
// portal. Both load libdbus-1 (and libpipewire) only when made.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "display/screen/portal/screen_frame.h"

namespace tw::display::screen::portal {

class PortalSource {
 public:
  enum class State {
    Starting,  // talking to the portal, perhaps waiting for the user's consent
    Live,      // frames arrive (a screen cast: may wait for the screen to change)
    Failed,    // no frames will come: failure() says why
  };

  virtual ~PortalSource() = default;
  virtual const char* name() const = 0;

  State state() const { return state_; }
  std::string failure() const;

  // Asks for a frame newer than the current one. The live source has
  // nothing to do (its frames follow the screen); the frozen one takes a
  // shot, at most one in flight, the requests meanwhile folded into one.
  virtual void refresh() {}

  // Reads r (root coordinates) from the latest frame; false while there is
  // none. *serial: the frame's serial (rises with each new frame).
  bool read(const Rect& r, uint32_t* dst, uint64_t* serial = nullptr) const {
    return frames_.read(r, dst, serial);
  }
  uint64_t serial() const { return frames_.serial(); }
  // When the latest frame was asked for (a shot) or received (a stream).
  std::chrono::steady_clock::time_point frameTime() const { return frames_.taken(); }

  // The root's size, which a whole-screen shot covers.
  void setRootSize(Size s);

 protected:
  explicit PortalSource(std::function<void()> wake) : wake_(std::move(wake)) {}
  void fail(const std::string& why);
  void notify() {
    if (wake_) wake_();
  }
  Size rootSize() const;

  FrameStore frames_;
  std::atomic<bool> stop_{false};

 private:
  std::function<void()> wake_;
  std::atomic<State> state_{State::Starting};
  mutable std::mutex mutex_;
  std::string failure_;
  Size root_;

 protected:
  void setLive() { state_ = State::Live; }
};

class ScreenCastSource : public PortalSource {
 public:
  explicit ScreenCastSource(std::function<void()> wake);
  ~ScreenCastSource() override;
  const char* name() const override { return "screencast"; }

 private:
  void run();
  std::thread thread_;
};

class ScreenshotSource : public PortalSource {
 public:
  // Shots start at least this far apart, however often refresh() comes.
  static constexpr int kMinIntervalMs = 150;

  explicit ScreenshotSource(std::function<void()> wake);
  ~ScreenshotSource() override;
  const char* name() const override { return "screenshot"; }
  void refresh() override;

 private:
  void run();
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wanted_;
  bool pending_ = false;
};

}  // namespace tw::display::screen::portal
