// The ScreenCast portal: CreateSession, SelectSources (one monitor, the
// cursor hidden where the portal can, persisted with a restore token so
// that the desktop asks once), Start, OpenPipeWireRemote; then the stream.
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
// Start may show the desktop's sharing dialog: give the user time.
constexpr int kConsentMs = 5 * 60 * 1000;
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
  stop_ = true;
  if (thread_.joinable()) thread_.join();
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

  DBusValue results;
  PortalOutcome out = bus->request(kScreenCast, "CreateSession", {},
                                   {{"session_handle_token", 's', bus->newToken()}}, results, why,
                                   kQuickMs);
  if (out != PortalOutcome::Ok) return fail(why);
  // Older portals send the handle as a string: it must be an object path
  // before it is used as one.
  const DBusValue* handle = results.find("session_handle");
  if (!handle || !handle->isText() || !bus->lib().dbus_validate_path(handle->text.c_str(), nullptr))
    return fail("CreateSession: no session handle");
  const std::string session = handle->text;
  bus->watch("org.freedesktop.portal.Session", "Closed", session);

  const std::string folder = configFolder();
  const bool persist = version.number >= 4;
  const auto token = persist ? loadRestoreToken(folder) : std::nullopt;
  std::vector<PortalOption> select = {{"types", 'u', {}, kSourceMonitor},
                                      {"multiple", 'b', {}, 0}};
  if (version.number >= 2 && cursors.type == 'u' && (cursors.number & kCursorHidden))
    select.push_back({"cursor_mode", 'u', {}, kCursorHidden});
  if (persist) select.push_back({"persist_mode", 'u', {}, kPersistUntilRevoked});
  if (token) select.push_back({"restore_token", 's', *token});

  auto finish = [&](const std::string& reason) {
    bus->closeObject(session, "org.freedesktop.portal.Session");
    fail(reason);
  };
  out = bus->request(kScreenCast, "SelectSources", {{'o', session}}, select, results, why, kQuickMs);
  if (out != PortalOutcome::Ok) return finish(why);
  out = bus->request(kScreenCast, "Start", {{'o', session}, {'s', ""}}, {}, results, why,
                     kConsentMs);
  if (out != PortalOutcome::Ok) return finish(out == PortalOutcome::Cancelled
                                                  ? "the user did not share the screen"
                                                  : why);
  uint32_t node = 0;
  Rect area;
  if (!firstStream(results, node, area)) return finish("Start: no stream");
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
  if (!bus->call(PortalBus::kPath, kScreenCast, "OpenPipeWireRemote", {{'o', session}}, &none,
                 reply, why, &raw))
    return finish(why);
  const int fd = takeFd(bus->lib(), raw);
  bus->lib().dbus_message_unref(raw);
  if (fd < 0) return finish("OpenPipeWireRemote: no file descriptor");

  std::atomic<bool> ended{false}, streaming{false};
  std::string endWhy;
  std::mutex endMutex;
  PipeWireStream::Callbacks on;
  on.onStreaming = on.onFrame = [this, &streaming] {
    streaming = true;
    setLive();
    notify();
  };
  on.onEnd = [&](const std::string& w) {
    std::lock_guard lock(endMutex);
    endWhy = w;
    ended = true;
  };
  auto stream = PipeWireStream::open(fd, node, area, frames_, std::move(on), why);
  if (!stream) return finish(why);

  bool closed = false;
  const auto startBy = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStreamStartMs);
  while (!stop_ && !closed && !ended) {
    if (!bus->pump(100, session, &closed)) {
      why = "the session bus went away";
      break;
    }
    if (!streaming && std::chrono::steady_clock::now() >= startBy) {
      why = "the screen stream did not start (PipeWire node " + std::to_string(node) + ")";
      break;
    }
  }
  // Taken down, the stream tells of its end: what ended the wait counts.
  const bool endedFirst = ended;
  stream.reset();
  if (stop_) {
    bus->closeObject(session, "org.freedesktop.portal.Session");
    return;
  }
  std::lock_guard lock(endMutex);
  finish(closed ? "the desktop ended the screen share" : endedFirst ? endWhy : why);
}

}  // namespace tw::display::screen::portal
