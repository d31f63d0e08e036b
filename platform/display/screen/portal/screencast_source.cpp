// The ScreenCast portal: CreateSession, SelectSources (one monitor, the
// cursor hidden where the portal can, persisted with a restore token so
// that the desktop asks once), Start, OpenPipeWireRemote; then the stream,
// until no read has wanted pixels for kIdleMs, when the session is closed
// and the next want() opens another (silently, from the token).
//
// Placement: the portal gives each stream a position and size in the
// compositor's logical layout, which is also the X root's coordinate space
// under XWayland. One monitor is shared; the rest of the root reads as off
// the screen. Without a position the stream is taken to start at the
// root's origin.
#include <unistd.h>

#include <chrono>

#include "display/screen/portal/config_store.h"
#include "display/screen/portal/pipewire_stream.h"
#include "display/screen/portal/portal_bus.h"
#include "display/screen/portal/portal_source.h"
#include "display/screen/portal/screencast_reply.h"

namespace tw::display::screen::portal {

namespace {

constexpr const char* kScreenCast = "org.freedesktop.portal.ScreenCast";
constexpr uint32_t kSourceMonitor = 1;
constexpr uint32_t kCursorHidden = 1;
constexpr uint32_t kPersistUntilRevoked = 2;
constexpr int kQuickMs = 30000;
// Once the portal has given the stream, PipeWire starts it in well under
// a second; a descriptor that is not PipeWire's, or a node that does not
// exist, would otherwise leave the route waiting for ever.
constexpr int kStreamStartMs = 5000;

int takeFd(const DBusLib& lib, DBusMessage* msg) {
  DBusMessageIter it;
  int fd = -1;
  if (lib.dbus_message_iter_init(msg, &it) &&
      lib.dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_UNIX_FD)
    lib.dbus_message_iter_get_basic(&it, &fd);
  return fd;
}

}  // namespace

ScreenCastSource::ScreenCastSource(std::function<void()> wake) : PortalSource(std::move(wake)) {
  thread_ = std::thread([this] { run(); });
}

ScreenCastSource::~ScreenCastSource() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wanted_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ScreenCastSource::want() {
  lastWant_ = Clock::now().time_since_epoch().count();
  {
    std::lock_guard lock(mutex_);
    if (stream_) stream_->want();
    if (state() == State::Live || state() == State::Starting) return;
    pending_ = true;
  }
  setState(State::Starting);
  wanted_.notify_all();
}

PortalSource::Clock::time_point ScreenCastSource::liveSince() const {
  return Clock::time_point(Clock::duration(liveSince_.load()));
}

bool ScreenCastSource::idle() const {
  return Clock::now() - Clock::time_point(Clock::duration(lastWant_.load())) >=
         std::chrono::milliseconds(kIdleMs);
}

void ScreenCastSource::run() {
  std::string why;
  auto bus = PortalBus::open(stop_, why);
  if (!bus) return fail(why);

  const DBusValue version = bus->property(kScreenCast, "version");
  if (version.type != 'u') return fail("the portal has no ScreenCast");
  const DBusValue types = bus->property(kScreenCast, "AvailableSourceTypes");
  const DBusValue cursors = bus->property(kScreenCast, "AvailableCursorModes");
  if (types.type == 'u' && !(types.number & kSourceMonitor))
    return fail("the portal shares no monitors");
  const uint32_t cursorModes = cursors.type == 'u' ? cursors.number : 0;

  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wanted_.wait(lock, [&] { return pending_ || stop_; });
      if (stop_) return;
      pending_ = false;
    }
    why.clear();
    switch (share(*bus, version.number, cursorModes, why)) {
      case Ended::Stopped: return;
      case Ended::Failed: return fail(why);
      case Ended::Refused: break;  // refuse() has told why
      case Ended::Idle:
        setState(State::Idle);
        // A want that came as the share closed opens the next one.
        if (!idle()) {
          std::lock_guard lock(mutex_);
          pending_ = true;
        }
        break;
    }
    liveSince_ = Clock::time_point::max().time_since_epoch().count();
  }
}

ScreenCastSource::Ended ScreenCastSource::share(PortalBus& bus, uint32_t version,
                                                uint32_t cursorModes, std::string& why) {
  DBusValue results;
  PortalOutcome out = bus.request(kScreenCast, "CreateSession", {},
                                  {{"session_handle_token", 's', bus.newToken()}}, results, why,
                                  kQuickMs);
  if (out == PortalOutcome::Stopped) return Ended::Stopped;
  if (out != PortalOutcome::Ok) return Ended::Failed;
  // Older portals send the handle as a string: it must be an object path
  // before it is used as one.
  const DBusValue* handle = results.find("session_handle");
  if (!handle || !handle->isText() || !bus.lib().dbus_validate_path(handle->text.c_str(), nullptr)) {
    why = "CreateSession: no session handle";
    return Ended::Failed;
  }
  const std::string session = handle->text;
  bus.watch("org.freedesktop.portal.Session", "Closed", session);
  auto close = [&](Ended e) {
    bus.closeObject(session, "org.freedesktop.portal.Session");
    return e;
  };

  const std::string folder = configFolder();
  const bool persist = version >= 4;
  const auto token = persist ? loadRestoreToken(folder) : std::nullopt;
  std::vector<PortalOption> select = {{"types", 'u', {}, kSourceMonitor},
                                      {"multiple", 'b', {}, 0}};
  if (version >= 2 && (cursorModes & kCursorHidden))
    select.push_back({"cursor_mode", 'u', {}, kCursorHidden});
  if (persist) select.push_back({"persist_mode", 'u', {}, kPersistUntilRevoked});
  if (token) select.push_back({"restore_token", 's', *token});

  out = bus.request(kScreenCast, "SelectSources", {{'o', session}}, select, results, why, kQuickMs);
  if (out == PortalOutcome::Stopped) return close(Ended::Stopped);
  if (out != PortalOutcome::Ok) return close(Ended::Failed);
  // Start may show the desktop's sharing dialog, which belongs to our window.
  const auto asked = Clock::now();
  if (!token) setAsking(true);
  out = bus.request(kScreenCast, "Start", {{'o', session}, {'s', parent()}}, {}, results, why,
                    kChooserWaitMs);
  if (!token) setAsking(false);
  const bool atOnce = Clock::now() - asked < std::chrono::milliseconds(kHumanAnswerMs);
  switch (out) {
    case PortalOutcome::Ok: break;
    case PortalOutcome::Stopped: return close(Ended::Stopped);
    case PortalOutcome::Cancelled:
      refuse(Answer::Declined, "the screen was not shared (Start: cancelled)", atOnce);
      return close(Ended::Refused);
    case PortalOutcome::TimedOut:
      refuse(Answer::Unanswered, "the question to share the screen was not answered", false);
      return close(Ended::Refused);
    case PortalOutcome::Failed: return close(Ended::Failed);
  }
  uint32_t node = 0;
  Rect area;
  if (!firstStream(results, node, area)) {
    why = "Start: no stream";
    return close(Ended::Failed);
  }
  if (persist) {
    // A token is good for one restore: keep the fresh one for next time.
    const DBusValue* fresh = results.find("restore_token", 's');
    if (fresh && tokenAllowed(fresh->text))
      saveRestoreToken(folder, fresh->text);
    else if (token)
      clearRestoreToken(folder);
  }

  std::vector<DBusValue> reply;
  DBusMessage* raw = nullptr;
  std::vector<PortalOption> none;
  if (!bus.call(PortalBus::kPath, kScreenCast, "OpenPipeWireRemote", {{'o', session}}, &none,
                reply, why, &raw))
    return close(Ended::Failed);
  const int fd = takeFd(bus.lib(), raw);
  bus.lib().dbus_message_unref(raw);
  if (fd < 0) {
    why = "OpenPipeWireRemote: no file descriptor";
    return close(Ended::Failed);
  }

  std::atomic<bool> ended{false}, streaming{false};
  std::atomic<bool> broken{false};
  std::string endWhy;
  std::mutex endMutex;
  PipeWireStream::Callbacks on;
  on.onStreaming = on.onFrame = [this, &streaming] {
    streaming = true;
    if (liveSince_.load() == Clock::time_point::max().time_since_epoch().count())
      liveSince_ = Clock::now().time_since_epoch().count();
    setState(State::Live);
    notify();
  };
  on.onEnd = [&](const std::string& w, bool failed) {
    std::lock_guard lock(endMutex);
    endWhy = w;
    broken = failed;
    ended = true;
  };
  auto stream = PipeWireStream::open(fd, node, area, kFrameRate, frames_, std::move(on), why);
  if (!stream) return close(Ended::Failed);
  {
    std::lock_guard lock(mutex_);
    stream_ = stream.get();
  }

  bool closed = false;
  bool lost = false;
  bool stalled = false;
  const auto startBy = Clock::now() + std::chrono::milliseconds(kStreamStartMs);
  lastWant_ = std::max(lastWant_.load(), Clock::now().time_since_epoch().count());
  while (!stop_ && !closed && !ended && !idle()) {
    if (!bus.pump(100, session, &closed)) {
      lost = true;
      break;
    }
    if (!streaming && Clock::now() >= startBy) {
      stalled = true;
      break;
    }
  }
  // Taking the stream down reports its end: what ended the share is
  // known before.
  const bool streamEnded = ended;
  {
    std::lock_guard lock(mutex_);
    stream_ = nullptr;
  }
  stream.reset();
  if (stop_) return close(Ended::Stopped);
  if (lost) {
    why = "the session bus went away";
    return Ended::Failed;
  }
  if (stalled) {
    why = "the screen stream did not start (PipeWire node " + std::to_string(node) + ")";
    return close(Ended::Failed);
  }
  if (closed) {
    refuse(Answer::Ended, "the desktop ended the screen share", false);
    return Ended::Refused;
  }
  if (streamEnded) {
    std::lock_guard lock(endMutex);
    if (broken) {
      why = endWhy;
      return close(Ended::Failed);
    }
    refuse(Answer::Ended, endWhy, false);
    return close(Ended::Refused);
  }
  return close(Ended::Idle);
}

}  // namespace tw::display::screen::portal
