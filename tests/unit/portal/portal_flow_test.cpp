// The portal routes' conversations with a portal: what they ask for, and
// what they do with refusals, malformed answers and files that are not a
// screenshot of ours. The portal is a fake on a private bus (fake_portal.h).
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "display/screen/portal/config_store.h"
#include "display/screen/portal/portal_bus.h"
#include "display/screen/portal/portal_routes.h"
#include "display/screen/portal/portal_source.h"
#include "display/screen/portal/portal_screen_source.h"
#include "fake_portal.h"
#include "test_png.h"

using namespace tw;
using namespace tw::display::screen::portal;
using tw::testing_portal::addText;
using tw::testing_portal::addUint;
using tw::testing_portal::FakePortal;

namespace {

constexpr const char* kScreenshot = "org.freedesktop.portal.Screenshot";
constexpr const char* kScreenCast = "org.freedesktop.portal.ScreenCast";

class PortalFlow : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tw-portal-flow-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

  static bool settle(const PortalSource& s, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (s.state() == PortalSource::State::Starting) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  // Without asking: a route that cannot work here says so by itself.
  static bool failsWithin(const PortalSource& s, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (s.state() != PortalSource::State::Failed) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  static bool exists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
  }
  void write(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }

  std::string dir;
};

// A Screenshot answer that leaves a PNG of one colour at path each time.
FakePortal::Answer shotOf(const std::string& path, uint32_t colour) {
  FakePortal::Answer a;
  a.results = [path, colour](DBusMessageIter* d) {
    const std::string bytes = png(PNG_COLOR_TYPE_RGB, 8, std::vector<uint32_t>(6, colour));
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    addText(d, "uri", 's', "file://" + path);
  };
  return a;
}

}  // namespace

TEST_F(PortalFlow, ScreenshotsAreReadThenDeleted) {
  FakePortal portal;
  ASSERT_TRUE(portal.ok());
  const std::string shot = dir + "/out.png";
  portal.answer("Screenshot", shotOf(shot, 0x336699));
  int wakes = 0;
  ScreenshotSource source([&] { ++wakes; });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(portal.calls("Screenshot"), 0) << "a shot before any read wanted one";
  source.want();
  ASSERT_TRUE(settle(source));
  ASSERT_EQ(source.state(), PortalSource::State::Live) << source.failure();
  uint32_t px = 0;
  ASSERT_TRUE(source.read(Rect{1, 1, 2, 2}, &px));
  EXPECT_EQ(px, 0x336699u);
  EXPECT_FALSE(exists(shot)) << "the shot stays on disk";
  EXPECT_GE(wakes, 1);
  const DBusValue asked = portal.options("Screenshot");
  ASSERT_NE(asked.find("interactive", 'b'), nullptr);
  EXPECT_EQ(asked.find("interactive", 'b')->number, 0) << "no dialog for each shot";

  // Each want takes a new shot, which replaces the frame.
  portal.answer("Screenshot", shotOf(shot, 0xFF0000));
  const uint64_t before = source.serial();
  source.want();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (source.serial() == before && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(source.read(Rect{0, 0, 1, 1}, &px));
  EXPECT_EQ(px, 0xFF0000u);
  EXPECT_EQ(portal.calls("Screenshot"), 2);
  EXPECT_FALSE(exists(shot));
}

TEST_F(PortalFlow, ScreenshotAnswersThatAreNoShotOfOursFailTheRoute) {
  const std::string precious = dir + "/precious.png";
  const std::string pngBytes = png(PNG_COLOR_TYPE_RGB, 8, std::vector<uint32_t>(6, 0x123456));
  struct Case {
    const char* name;
    std::function<FakePortal::Answer()> answer;
    const char* why;  // in the failure
    std::string left;  // a file that must still be there afterwards
    PortalSource::State state = PortalSource::State::Failed;
  } cases[] = {
      // The user's answer, not a fault of the route: the next want asks again.
      {"cancelled", [] { FakePortal::Answer a; a.response = 1; return a; }, "cancelled", "",
       PortalSource::State::Refused},
      {"refused", [] { FakePortal::Answer a; a.response = 2; return a; }, "refused", ""},
      {"an error reply", [] { FakePortal::Answer a; a.error = true; return a; }, "Screenshot", ""},
      {"no uri",
       [] { FakePortal::Answer a; a.results = [](DBusMessageIter*) {}; return a; }, "no file URI", ""},
      {"a uri of the wrong type",
       [] {
         FakePortal::Answer a;
         a.results = [](DBusMessageIter* d) { addUint(d, "uri", 7); };
         return a;
       },
       "no file URI", ""},
      {"not a file URI",
       [] {
         FakePortal::Answer a;
         a.results = [](DBusMessageIter* d) { addText(d, "uri", 's', "https://example.org/a.png"); };
         return a;
       },
       "no file URI", ""},
      {"a link to another file",
       [&] {
         FakePortal::Answer a;
         a.results = [&](DBusMessageIter* d) {
           write(precious, pngBytes);
           unlink((dir + "/link.png").c_str());
           symlink(precious.c_str(), (dir + "/link.png").c_str());
           addText(d, "uri", 's', "file://" + dir + "/link.png");
         };
         return a;
       },
       "cannot open", precious},
      {"a file of the user's that is no PNG",
       [&] {
         FakePortal::Answer a;
         a.results = [&](DBusMessageIter* d) {
           write(dir + "/notes.txt", "the user's notes");
           addText(d, "uri", 's', "file://" + dir + "/notes.txt");
         };
         return a;
       },
       "not a PNG", dir + "/notes.txt"},
  };
  FakePortal portal;
  ASSERT_TRUE(portal.ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    portal.answer("Screenshot", c.answer());
    ScreenshotSource source([] {});
    source.want();
    ASSERT_TRUE(settle(source));
    EXPECT_EQ(source.state(), c.state);
    EXPECT_NE(source.failure().find(c.why), std::string::npos) << source.failure();
    uint32_t px = 7;
    EXPECT_FALSE(source.read(Rect{0, 0, 1, 1}, &px));
    EXPECT_EQ(px, 7u);
    if (!c.left.empty()) {
      EXPECT_TRUE(exists(c.left));
    }
  }
  EXPECT_TRUE(exists(dir + "/link.png")) << "a link is never deleted";
}

namespace {

// Another client of the session bus that sends Response signals of its own
// on a request object of the portal's, to the caller and to everyone.
void forgeResponse(const std::string& address, const std::string& path, const std::string& caller,
                   const std::string& uri) {
  DBusError err;
  dbus_error_init(&err);
  DBusConnection* c = dbus_connection_open_private(address.c_str(), &err);
  if (!c || !dbus_bus_register(c, &err)) {
    dbus_error_free(&err);
    ADD_FAILURE() << "the forger could not join the bus";
    return;
  }
  for (const char* to : {caller.c_str(), static_cast<const char*>(nullptr)}) {
    DBusMessage* m = dbus_message_new_signal(path.c_str(), "org.freedesktop.portal.Request", "Response");
    if (to) dbus_message_set_destination(m, to);
    DBusMessageIter it, d;
    dbus_message_iter_init_append(m, &it);
    const uint32_t ok = 0;
    dbus_message_iter_append_basic(&it, DBUS_TYPE_UINT32, &ok);
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "{sv}", &d);
    addText(&d, "uri", 's', uri);
    dbus_message_iter_close_container(&it, &d);
    dbus_connection_send(c, m, nullptr);
    dbus_message_unref(m);
  }
  dbus_connection_flush(c);
  dbus_connection_close(c);
  dbus_connection_unref(c);
}

}  // namespace

TEST_F(PortalFlow, ResponsesForgedByAnotherClientAreIgnored) {
  FakePortal portal;
  ASSERT_TRUE(portal.ok());
  const std::string notes = dir + "/notes.txt";
  write(notes, "the user's notes");
  const std::string shot = dir + "/out.png";
  FakePortal::Answer a = shotOf(shot, 0x336699);
  a.delayMs = 300;  // the forger answers first
  a.meanwhile = [&](const std::string& path, const std::string& caller) {
    forgeResponse(portal.address(), path, caller, "file://" + notes);
  };
  portal.answer("Screenshot", a);
  ScreenshotSource source([] {});
  source.want();
  ASSERT_TRUE(settle(source));
  ASSERT_EQ(source.state(), PortalSource::State::Live) << source.failure();
  uint32_t px = 0;
  ASSERT_TRUE(source.read(Rect{0, 0, 1, 1}, &px));
  EXPECT_EQ(px, 0x336699u) << "the portal's own shot is read";
  EXPECT_TRUE(exists(notes)) << "a forged answer deleted the user's file";
  EXPECT_FALSE(exists(shot));
}

namespace {

// Sends n one-byte signals to dest from c.
void flood(DBusConnection* c, const std::string& dest, int n) {
  for (int i = 0; i < n; ++i) {
    DBusMessage* m = dbus_message_new_signal("/f", "org.freedesktop.portal.Request", "Response");
    dbus_message_set_destination(m, dest.c_str());
    const uint8_t b = 1;
    dbus_message_append_args(m, DBUS_TYPE_BYTE, &b, DBUS_TYPE_INVALID);
    dbus_connection_send(c, m, nullptr);
    dbus_message_unref(m);
  }
  dbus_connection_flush(c);
}

}  // namespace

TEST_F(PortalFlow, AFloodOfSignalsDuringACallIsNotKept) {
  FakePortal portal;
  ASSERT_TRUE(portal.ok());
  portal.property(kScreenCast, "version", 4);
  // While the portal takes its time to answer, other clients and the
  // portal itself send us signals by the thousand.
  std::vector<std::thread> flooders;
  portal.delayReplies(1000, [&](DBusConnection* own, const std::string& caller) {
    for (int i = 0; i < 3; ++i)
      flooders.emplace_back([&portal, caller] {
        DBusError err;
        dbus_error_init(&err);
        DBusConnection* c = dbus_connection_open_private(portal.address().c_str(), &err);
        if (!c || !dbus_bus_register(c, &err)) return dbus_error_free(&err);
        flood(c, caller, 5000);
        dbus_connection_close(c);
        dbus_connection_unref(c);
      });
    flood(own, caller, 5000);
  });
  std::atomic<bool> stop{false};
  std::string why;
  auto bus = PortalBus::open(stop, why);
  ASSERT_NE(bus, nullptr) << why;
  const DBusValue v = bus->property(kScreenCast, "version");
  for (std::thread& t : flooders) t.join();
  EXPECT_EQ(v.type, 'u');
  EXPECT_EQ(v.number, 4);
  EXPECT_LE(bus->held(), PortalBus::kMaxBacklog);
}

TEST_F(PortalFlow, WithoutAPortalTheRoutesFailAtOnce) {
  FakePortal bus(false);  // a session bus, no portal on it
  ASSERT_TRUE(bus.ok());
  ScreenshotSource shot([] {});
  ScreenCastSource cast([] {});
  shot.want();
  EXPECT_TRUE(failsWithin(shot, 3000));
  EXPECT_TRUE(failsWithin(cast, 3000));
  EXPECT_EQ(shot.state(), PortalSource::State::Failed);
  EXPECT_EQ(cast.state(), PortalSource::State::Failed);
  EXPECT_NE(shot.failure().find("org.freedesktop.portal.Desktop"), std::string::npos)
      << shot.failure();
}

namespace {

// The start of a screen cast: the properties a portal of this version
// offers, and a Start answer with one stream and a fresh restore token.
void castPortal(FakePortal& portal, uint32_t version, uint32_t cursorModes) {
  portal.property(kScreenCast, "version", version);
  portal.property(kScreenCast, "AvailableSourceTypes", 1 | 2);
  portal.property(kScreenCast, "AvailableCursorModes", cursorModes);
  portal.answer("CreateSession", {});
  portal.answer("SelectSources", {});
  FakePortal::Answer start;
  start.results = [](DBusMessageIter* d) {
    DBusMessageIter e, v, arr, st, props;
    const char* key = "streams";
    dbus_message_iter_open_container(d, DBUS_TYPE_DICT_ENTRY, nullptr, &e);
    dbus_message_iter_append_basic(&e, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&e, DBUS_TYPE_VARIANT, "a(ua{sv})", &v);
    dbus_message_iter_open_container(&v, DBUS_TYPE_ARRAY, "(ua{sv})", &arr);
    dbus_message_iter_open_container(&arr, DBUS_TYPE_STRUCT, nullptr, &st);
    uint32_t node = 57;
    dbus_message_iter_append_basic(&st, DBUS_TYPE_UINT32, &node);
    dbus_message_iter_open_container(&st, DBUS_TYPE_ARRAY, "{sv}", &props);
    dbus_message_iter_close_container(&st, &props);
    dbus_message_iter_close_container(&arr, &st);
    dbus_message_iter_close_container(&v, &arr);
    dbus_message_iter_close_container(&e, &v);
    dbus_message_iter_close_container(d, &e);
    addText(d, "restore_token", 's', "fresh-token");
  };
  portal.answer("Start", start);
  // OpenPipeWireRemote is refused: the conversation is what is tested.
}

}  // namespace

TEST_F(PortalFlow, ScreenCastAsksForOneMonitorPersistedWithTheStoredToken) {
  const std::string folder = configFolder();
  ASSERT_TRUE(saveRestoreToken(folder, "stored-token"));
  FakePortal portal;
  ASSERT_TRUE(portal.ok());
  castPortal(portal, 4, 1 | 2 | 4);
  ScreenCastSource source([] {});
  source.setParent("x11:4a0001e");
  source.want();
  ASSERT_TRUE(settle(source));
  EXPECT_EQ(source.state(), PortalSource::State::Failed);
  EXPECT_NE(source.failure().find("OpenPipeWireRemote"), std::string::npos) << source.failure();

  const DBusValue select = portal.options("SelectSources");
  ASSERT_NE(select.find("types", 'u'), nullptr);
  EXPECT_EQ(select.find("types", 'u')->number, 1) << "monitors only";
  ASSERT_NE(select.find("multiple", 'b'), nullptr);
  EXPECT_EQ(select.find("multiple", 'b')->number, 0);
  ASSERT_NE(select.find("cursor_mode", 'u'), nullptr);
  EXPECT_EQ(select.find("cursor_mode", 'u')->number, 1) << "the cursor hidden";
  ASSERT_NE(select.find("persist_mode", 'u'), nullptr);
  EXPECT_EQ(select.find("persist_mode", 'u')->number, 2) << "until the user revokes it";
  ASSERT_NE(select.find("restore_token", 's'), nullptr);
  EXPECT_EQ(select.find("restore_token", 's')->text, "stored-token");
  // The fresh token replaces the used one.
  EXPECT_EQ(loadRestoreToken(folder).value_or(""), "fresh-token");
  // The sharing dialog belongs to our window.
  const auto start = portal.arguments("Start");
  ASSERT_EQ(start.size(), 3u);
  EXPECT_EQ(start[1].text, "x11:4a0001e");
}

TEST_F(PortalFlow, ScreenCastIsAskingOnlyWhileTheDesktopsQuestionWaits) {
  // The user takes a second over the sharing dialog; a restored share
  // shows none and asks no one.
  FakePortal portal;
  ASSERT_TRUE(portal.ok());
  castPortal(portal, 4, 1);
  FakePortal::Answer no;
  no.response = 1;
  no.delayMs = 1000;
  portal.answer("Start", no);
  for (bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "restore token" : "first time");
    if (stored) {
      ASSERT_TRUE(saveRestoreToken(configFolder(), "stored-token"));
    }
    ScreenCastSource source([] {});
    EXPECT_FALSE(source.asking());
    source.want();
    bool asked = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (source.state() != PortalSource::State::Refused && std::chrono::steady_clock::now() < end) {
      asked = asked || source.asking();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(source.state(), PortalSource::State::Refused);
    EXPECT_EQ(asked, !stored);
    EXPECT_FALSE(source.asking()) << "the answer came";
  }
}

TEST_F(PortalFlow, ScreenCastAsksOnlyForWhatThePortalOffers) {
  // Version 3: no persistence; the cursor can only be embedded.
  ASSERT_TRUE(saveRestoreToken(configFolder(), "stored-token"));
  FakePortal portal;
  ASSERT_TRUE(portal.ok());
  castPortal(portal, 3, 2);
  ScreenCastSource source([] {});
  source.want();
  ASSERT_TRUE(settle(source));
  const DBusValue select = portal.options("SelectSources");
  ASSERT_EQ(select.type, 'a');
  EXPECT_EQ(select.find("cursor_mode"), nullptr);
  EXPECT_EQ(select.find("persist_mode"), nullptr);
  EXPECT_EQ(select.find("restore_token"), nullptr);
  EXPECT_EQ(loadRestoreToken(configFolder()).value_or(""), "stored-token") << "left as it was";
}

TEST_F(PortalFlow, ScreenCastRefusalsEndTheRouteWithTheirReason) {
  struct Case {
    const char* name;
    std::function<void(FakePortal&)> setUp;
    const char* why;
    PortalSource::State state = PortalSource::State::Failed;
  } cases[] = {
      {"no ScreenCast", [](FakePortal&) {}, "no ScreenCast"},
      {"the user declines",
       [](FakePortal& p) {
         castPortal(p, 4, 1);
         FakePortal::Answer no;
         no.response = 1;
         p.answer("Start", no);
       },
       "not shared", PortalSource::State::Refused},
      {"no streams",
       [](FakePortal& p) {
         castPortal(p, 4, 1);
         p.answer("Start", {});
       },
       "no stream"},
      {"no session handle",
       [](FakePortal& p) {
         castPortal(p, 4, 1);
         FakePortal::Answer a;
         a.results = [](DBusMessageIter* d) { addUint(d, "session_handle", 3); };
         p.answer("CreateSession", a);
       },
       "no session handle"},
      // libdbus aborts the process when a text that is no object path is
      // sent as one.
      {"a session handle that is no object path",
       [](FakePortal& p) {
         castPortal(p, 4, 1);
         FakePortal::Answer a;
         a.results = [](DBusMessageIter* d) { addText(d, "session_handle", 's', "/a//b"); };
         p.answer("CreateSession", a);
       },
       "no session handle"},
  };
  FakePortal portal;
  ASSERT_TRUE(portal.ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    portal.clear();
    c.setUp(portal);
    ScreenCastSource source([] {});
    source.want();
    ASSERT_TRUE(settle(source));
    EXPECT_EQ(source.state(), c.state);
    EXPECT_NE(source.failure().find(c.why), std::string::npos) << source.failure();
  }
}

namespace {

// Services the source as the backend's event wait does, until a new frame
// is announced or ms pass; true when one was.
bool announced(display::screen::ScreenSource& source, int ms = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{source.pollFd(), POLLIN, 0};
    const bool readable = poll(&p, 1, 20) > 0;
    source.dispatch(readable);
    if (source.takeNewFrame()) return true;
  }
  return false;
}

// Services the source until it has something to tell the user.
std::string noticeOf(display::screen::ScreenSource& source, int ms = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    announced(source, 20);
    std::string n = source.takeNotice();
    if (!n.empty()) return n;
  }
  return "";
}

}  // namespace

TEST_F(PortalFlow, AStreamThatNeverStartsFailsTheRouteInBoundedTime) {
  // The portal hands over a descriptor that is not PipeWire's: a socket
  // whose other end never says a word.
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  FakePortal portal;
  ASSERT_TRUE(portal.ok());
  castPortal(portal, 4, 1);
  portal.remote(pair[1]);
  ScreenCastSource source([] {});
  source.want();
  const auto begun = std::chrono::steady_clock::now();
  const auto end = begun + std::chrono::seconds(15);
  while (source.state() != PortalSource::State::Failed && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(source.state(), PortalSource::State::Failed) << "still waiting for the stream";
  EXPECT_NE(source.failure().find("did not start"), std::string::npos) << source.failure();
  EXPECT_EQ(portal.calls("OpenPipeWireRemote"), 1);
  close(pair[0]);
  close(pair[1]);
}

TEST_F(PortalFlow, AShotIsTakenForEachMoveOfTheSamplePointAndForNothingElse) {
  FakePortal portal;
  ASSERT_TRUE(portal.ok());
  const std::string shot = dir + "/out.png";
  portal.answer("Screenshot", shotOf(shot, 0x0000AA));
  display::screen::SourceContext ctx;
  ctx.rootSize = [] { return Size{3, 2}; };
  ctx.parentWindow = [] { return std::string("x11:2c00007"); };
  auto source = makeScreenshotSource(ctx);
  ASSERT_NE(source, nullptr);
  const Rect here{0, 0, 1, 1}, there{1, 0, 2, 1};  // left, top, right, bottom

  // The first read has no pixels yet: it asks, fails, and the shot's
  // arrival says so.
  uint32_t px = 7;
  EXPECT_FALSE(source->read(here, &px));
  EXPECT_EQ(px, 7u);
  ASSERT_TRUE(announced(*source));
  ASSERT_TRUE(source->read(here, &px));
  EXPECT_EQ(px, 0x0000AAu);
  EXPECT_EQ(portal.arguments("Screenshot").at(0).text, "x11:2c00007") << "the parent window";
  const auto pause = [] {  // a user's actions, further apart than the shots' rate limit
    std::this_thread::sleep_for(std::chrono::milliseconds(ScreenshotSource::kMinIntervalMs + 50));
  };

  // A copy button, a menu, a key that moves nothing: the user acted, and
  // the program repaints what it showed. No shot.
  portal.answer("Screenshot", shotOf(shot, 0x00BB00));
  for (int i = 0; i < 3; ++i) {
    pause();
    source->markStale();
    ASSERT_TRUE(source->read(here, &px));
    EXPECT_EQ(px, 0x0000AAu);
  }
  EXPECT_EQ(portal.calls("Screenshot"), 1);

  // The sample point moves: one shot, and the read waits for it.
  pause();
  source->markStale();
  ASSERT_TRUE(source->read(there, &px));
  EXPECT_EQ(px, 0x00BB00u);
  ASSERT_TRUE(source->read(there, &px)) << "the repaint after it";
  EXPECT_EQ(portal.calls("Screenshot"), 2);

  // A shot slower than the read may wait: that read and the ones after it
  // fail, never giving the shot from before the move, until the shot comes
  // and says it is new.
  FakePortal::Answer slow = shotOf(shot, 0xCC0000);
  slow.delayMs = display::screen::ScreenSource::kMaxWaitMs + 400;
  portal.answer("Screenshot", slow);
  pause();
  source->markStale();
  px = 7;
  EXPECT_FALSE(source->read(here, &px));
  EXPECT_FALSE(source->read(here, &px));
  EXPECT_EQ(px, 7u);
  EXPECT_TRUE(announced(*source));
  ASSERT_TRUE(source->read(here, &px));
  EXPECT_EQ(px, 0xCC0000u);
  EXPECT_EQ(portal.calls("Screenshot"), 3);
  EXPECT_FALSE(exists(shot));

  // Moves in quick succession (a held arrow key) share the shots: the
  // newest move is answered, one shot in flight at most.
  portal.answer("Screenshot", shotOf(shot, 0x112233));
  pause();
  for (int x = 0; x < 3; ++x) {
    source->markStale();
    source->read(Rect{x, 1, x + 1, 2}, &px);
  }
  ASSERT_TRUE(announced(*source));
  std::this_thread::sleep_for(std::chrono::milliseconds(2 * ScreenshotSource::kMinIntervalMs + 100));
  const int taken = portal.calls("Screenshot") - 3;
  EXPECT_GE(taken, 1);
  EXPECT_LE(taken, 2) << "three moves, one shot in flight and the newest folded in";
  ASSERT_TRUE(source->read(Rect{2, 1, 3, 2}, &px));
  EXPECT_EQ(px, 0x112233u);
}

TEST_F(PortalFlow, ARefusalIsToldOnceAndTheNextPickAsksAgain) {
  struct Case {
    const char* name;
    bool cast;
    int delayMs;  // before the refusal: a person's answer takes time
    const char* told;  // in the notice
  } cases[] = {
      {"the user declines the share", true, kHumanAnswerMs + 100, "not\nshared"},
      {"a share declined with no dialog", true, 0, "qml-module-org-kde-kirigami2"},
      {"... names every package of the chooser", true, 0, "plasma-workspace"},
      {"the user refuses screenshots", false, kHumanAnswerMs + 100, "may not take"},
      {"a shot cancelled with no dialog", false, 0, "~/Pictures"},
  };
  FakePortal portal;
  ASSERT_TRUE(portal.ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    portal.clear();
    FakePortal::Answer no;
    no.response = 1;
    no.delayMs = c.delayMs;
    if (c.cast) {
      castPortal(portal, 4, 1);
      portal.answer("Start", no);
    } else {
      portal.answer("Screenshot", no);
    }
    const int before = portal.calls("Screenshot");
    display::screen::SourceContext ctx;
    ctx.rootSize = [] { return Size{3, 2}; };
    // Unforced, as a user runs it: a screen cast may fall back.
    auto source = c.cast ? makeScreenCastSource(ctx) : makeScreenshotSource(ctx);
    ASSERT_NE(source, nullptr);
    uint32_t px = 7;
    EXPECT_FALSE(source->read(Rect{0, 0, 1, 1}, &px));
    const std::string told = noticeOf(*source);
    EXPECT_NE(told.find(c.told), std::string::npos) << told;
    EXPECT_NE(told.find("The next pick asks again."), std::string::npos) << told;
    EXPECT_FALSE(source->read(Rect{0, 0, 1, 1}, &px)) << "no colour that was not read";
    EXPECT_EQ(px, 7u);
    if (c.cast) {
      EXPECT_EQ(portal.calls("Screenshot"), before) << "the refusal was overridden by screenshots";
      EXPECT_STREQ(source->name(), "screencast");
    }

    // A repaint does not ask again; the next pick does, and a second
    // refusal of the same kind is not told again.
    const char* asked = c.cast ? "Start" : "Screenshot";
    const int asks = portal.calls(asked);
    source->markStale();
    EXPECT_FALSE(source->read(Rect{0, 0, 1, 1}, &px));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(portal.calls(asked), asks);
    std::this_thread::sleep_for(std::chrono::milliseconds(ScreenshotSource::kMinIntervalMs));
    source->markStale();
    EXPECT_FALSE(source->read(Rect{2, 1, 3, 2}, &px));
    EXPECT_EQ(noticeOf(*source, c.delayMs + 1000), "");
    EXPECT_EQ(portal.calls(asked), asks + 1);
  }
}

TEST_F(PortalFlow, AScreenCastThatDoesNotWorkHereGivesWayToScreenshots) {
  FakePortal portal;  // a portal without ScreenCast
  ASSERT_TRUE(portal.ok());
  const std::string shot = dir + "/out.png";
  portal.answer("Screenshot", shotOf(shot, 0x445566));
  display::screen::SourceContext ctx;
  ctx.rootSize = [] { return Size{3, 2}; };
  auto source = makeScreenCastSource(ctx);
  ASSERT_NE(source, nullptr);
  uint32_t px = 7;
  EXPECT_FALSE(source->read(Rect{0, 0, 1, 1}, &px));
  ASSERT_TRUE(announced(*source));
  EXPECT_STREQ(source->name(), "screenshot");
  ASSERT_TRUE(source->read(Rect{0, 0, 1, 1}, &px));
  EXPECT_EQ(px, 0x445566u);
  EXPECT_EQ(source->takeNotice(), "") << "a working route needs no message";
}

TEST_F(PortalFlow, AStalledPortalDoesNotHoldUpTheProgramsEnd) {
  // Replies come after 5 s, within a call's own time limit: the sources
  // must end without waiting for them.
  FakePortal portal;
  ASSERT_TRUE(portal.ok());
  castPortal(portal, 4, 1);
  portal.delayReplies(5000);
  for (bool cast : {true, false}) {
    SCOPED_TRACE(cast ? "screencast" : "screenshot");
    std::unique_ptr<PortalSource> source;
    if (cast)
      source = std::make_unique<ScreenCastSource>([] {});
    else
      source = std::make_unique<ScreenshotSource>([] {});
    source->want();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // its first call is waiting
    EXPECT_EQ(source->state(), PortalSource::State::Starting);
    source.reset();
    EXPECT_EQ(portal.replies(), 0) << "the source waited for the stalled portal";
  }
}
