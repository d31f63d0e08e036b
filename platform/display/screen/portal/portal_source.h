// The two screen sources the desktop portal offers, for Wayland desktops
// whose compositor lets no client capture the screen directly:
//   ScreenCastSource  a PipeWire stream of one monitor (ScreenCast), open
//                     only while reads want pixels
//   ScreenshotSource  frozen frames, one Screenshot of the whole screen per
//                     want()
// Each talks to the portal on a thread of its own and hands finished frames
// over under a lock; wake runs (on that thread) whenever a new frame is
// ready or the state changes, so the program's loop never waits on the
// portal. Both load libdbus-1 (and libpipewire) only when made, and ask the
// portal nothing until the first want().
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "display/screen/portal/screen_frame.h"

namespace tw::display::screen::portal {

class PortalBus;
class PipeWireStream;

class PortalSource {
 public:
  using Clock = std::chrono::steady_clock;

  enum class State {
    Idle,      // nothing asked yet, or a share closed: frames, if any, are older
    Starting,  // talking to the portal, perhaps waiting for the user's answer
    Live,      // frames arrive (a screen cast: may wait for the screen to change)
    Refused,   // the user declined, ended the share or left the question
               // unanswered (failure() says which); want() asks again
    Failed,    // the route does not work here (failure() says why): final
  };

  // What the portal answered when the state became Refused.
  enum class Answer {
    None,
    Declined,    // the dialog was cancelled
    Ended,       // the desktop closed the share
    Unanswered,  // no answer in the time the question is left open
  };

  virtual ~PortalSource() = default;
  virtual const char* name() const = 0;

  State state() const { return state_; }
  Answer answer() const { return answer_; }
  std::string failure() const;
  // True when the last refusal came too fast for a person to have given it
  // (the desktop answered without showing its dialog).
  bool answeredAtOnce() const { return answeredAtOnce_; }
  // True while the desktop may be showing its dialog about us: a request
  // that can ask the user is unanswered (a restored share asks no one).
  bool asking() const { return asking_; }

  // A read needs pixels newer than the current frame: the screen cast
  // opens (or stays open), the frozen source takes a shot, at most one in
  // flight, the requests meanwhile folded into one.
  virtual void want() = 0;

  // The window the desktop's dialogs belong to, as the portal names a
  // parent ("x11:<hex XID>"); empty for none.
  void setParent(const std::string& handle);

  // Reads r (root coordinates) from the latest frame; false while there is
  // none. *serial: the frame's serial (rises with each new frame).
  bool read(const Rect& r, uint32_t* dst, uint64_t* serial = nullptr) const {
    return frames_.read(r, dst, serial);
  }
  uint64_t serial() const { return frames_.serial(); }
  // When the latest frame was asked for (a shot) or received (a stream).
  Clock::time_point frameTime() const { return frames_.taken(); }
  // When the frames began to follow the screen: the current share's start
  // (a screen cast); never for frozen frames.
  virtual Clock::time_point liveSince() const { return Clock::time_point::max(); }
  // The time between two frames of a live stream, in milliseconds.
  virtual int frameIntervalMs() const { return 0; }

  // The root's size, which a whole-screen shot covers.
  void setRootSize(Size s);

 protected:
  explicit PortalSource(std::function<void()> wake) : wake_(std::move(wake)) {}
  void fail(const std::string& why);
  void refuse(Answer answer, const std::string& why, bool atOnce);
  void setState(State s);
  void setAsking(bool on) {
    asking_ = on;
    notify();
  }
  void notify() {
    if (wake_) wake_();
  }
  Size rootSize() const;
  std::string parent() const;

  FrameStore frames_;
  std::atomic<bool> stop_{false};

 private:
  std::function<void()> wake_;
  std::atomic<State> state_{State::Idle};
  std::atomic<Answer> answer_{Answer::None};
  std::atomic<bool> answeredAtOnce_{false};
  std::atomic<bool> asking_{false};
  mutable std::mutex mutex_;
  std::string failure_;
  std::string parent_;
  Size root_;
};

class ScreenCastSource : public PortalSource {
 public:
  // A share closes this long after the last want(). A pick, the nudges
  // that follow it and the next pick or two fall within it, so a run of
  // picks keeps one share; the desktop's sharing indicator (and on KDE
  // its Do Not Disturb) goes soon after the user stops. Reopening from the
  // restore token costs a tenth of a second and no dialog.
  static constexpr int kIdleMs = 5000;
  // The frame rate asked for. A pick on a still screen waits one and a
  // half frame intervals for a frame that does not come (GNOME sends
  // frames on damage only): at 60, 25 ms. The compositor's work for more
  // lasts only while the share is open.
  static constexpr int kFrameRate = 60;

  explicit ScreenCastSource(std::function<void()> wake);
  ~ScreenCastSource() override;
  const char* name() const override { return "screencast"; }
  void want() override;
  Clock::time_point liveSince() const override;
  int frameIntervalMs() const override { return 1000 / kFrameRate; }

 private:
  enum class Ended { Idle, Refused, Failed, Stopped };
  void run();
  // One share, from CreateSession until it closes.
  Ended share(PortalBus& bus, uint32_t version, uint32_t cursors, std::string& why);
  bool idle() const;

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wanted_;
  bool pending_ = false;
  PipeWireStream* stream_ = nullptr;  // the open share's, under mutex_
  std::atomic<Clock::rep> lastWant_{0};
  std::atomic<Clock::rep> liveSince_{Clock::time_point::max().time_since_epoch().count()};
};

class ScreenshotSource : public PortalSource {
 public:
  // Shots start at least this far apart, however often want() comes.
  static constexpr int kMinIntervalMs = 150;

  explicit ScreenshotSource(std::function<void()> wake);
  ~ScreenshotSource() override;
  const char* name() const override { return "screenshot"; }
  void want() override;

 private:
  void run();
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wanted_;
  bool pending_ = false;
};

// How long a request that may show a dialog is waited for: a little longer
// than the portal itself waits for the desktop's answer (about 25 s), after
// which it gives up without replying.
constexpr int kAnswerWaitMs = 30000;
// How long the screen-sharing dialog is left to the user. The portal waits
// for that answer without a limit (GNOME and KDE Plasma alike) and the
// program goes on meanwhile, so a person reading it is not cut short;
// after this the question is withdrawn.
constexpr int kChooserWaitMs = 5 * 60 * 1000;
// A refusal sooner than this after the question was no person's answer.
constexpr int kHumanAnswerMs = 700;

}  // namespace tw::display::screen::portal
