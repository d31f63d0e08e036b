// The Screenshot portal as frozen frames: each want() takes one shot of
// the whole screen without a dialog (interactive=false), reads the PNG it
// leaves and deletes it (only when it is surely that shot: see
// screenshot_file.h). The desktop may ask the user first (GNOME, once): a
// cancelled shot is the user's answer, not a fault of the route. The shot
// covers the root: a shot larger than the
// root (an output scale) gives one buffer pixel per root pixel.
#include <chrono>
#include <cstdio>

#include "display/screen/portal/portal_bus.h"
#include "display/screen/portal/portal_source.h"
#include "display/screen/portal/screenshot_file.h"

namespace tw::display::screen::portal {

namespace {

constexpr const char* kScreenshot = "org.freedesktop.portal.Screenshot";
// Failed shots in a row before the route gives up.
constexpr int kMaxFailures = 3;

}  // namespace

ScreenshotSource::ScreenshotSource(std::function<void()> wake) : PortalSource(std::move(wake)) {
  thread_ = std::thread([this] { run(); });
}

ScreenshotSource::~ScreenshotSource() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wanted_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ScreenshotSource::want() {
  {
    std::lock_guard lock(mutex_);
    pending_ = true;
  }
  if (state() != State::Live) setState(State::Starting);
  wanted_.notify_all();
}

void ScreenshotSource::run() {
  std::string why;
  auto bus = PortalBus::open(stop_, why);
  if (!bus) return fail(why);
  Clock::time_point last{};
  int failures = 0;
  bool first = true;
  ScreenFrame frame;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wanted_.wait(lock, [&] { return pending_ || stop_; });
      if (stop_) return;
      // Rate limit: wait out the interval, folding further requests in.
      const auto next = last + std::chrono::milliseconds(kMinIntervalMs);
      if (wanted_.wait_until(lock, next, [&] { return stop_.load(); })) return;
      pending_ = false;
    }
    const Clock::time_point asked = Clock::now();
    const timespec askedOnFiles = fileClockNow();
    last = asked;
    DBusValue results;
    std::string fault;
    // The desktop's access question, if it asks, belongs to our window.
    const PortalOutcome out =
        bus->request(kScreenshot, "Screenshot", {{'s', parent()}}, {{"interactive", 'b', {}, 0}},
                     results, fault, kAnswerWaitMs);
    if (out == PortalOutcome::Stopped) return;
    const bool atOnce = Clock::now() - asked < std::chrono::milliseconds(kHumanAnswerMs);
    if (out == PortalOutcome::Cancelled) {
      refuse(Answer::Declined, "the screenshot was cancelled", atOnce);
      continue;
    }
    if (out == PortalOutcome::TimedOut) {
      refuse(Answer::Unanswered, "the screenshot's question was not answered", false);
      continue;
    }
    if (out == PortalOutcome::Ok) {
      const DBusValue* uri = results.find("uri", 's');
      std::vector<uint8_t> bytes;
      std::optional<std::string> path = uri ? pathFromFileUri(uri->text) : std::nullopt;
      if (!path)
        fault = "Screenshot: no file URI in the response";
      else if (!takeFile(*path, askedOnFiles, bytes, fault))
        fault = "Screenshot: the file " + *path + ": " + fault;
      else if (!decodePng(bytes, frame, fault))
        fault = "Screenshot: " + fault;
    }
    if (!fault.empty()) {
      if (first || ++failures >= kMaxFailures) return fail(fault);
      std::fprintf(stderr, "tintwell: %s\n", fault.c_str());
      notify();  // the program may be waiting for this shot
      continue;
    }
    first = false;
    failures = 0;
    const Size root = rootSize();
    frame.area = root.width > 0 && root.height > 0 ? Rect{0, 0, root.width, root.height}
                                                   : Rect{0, 0, frame.width, frame.height};
    frame.taken = asked;
    frames_.publish(frame);
    setState(State::Live);
    notify();
  }
}

}  // namespace tw::display::screen::portal
