// Our windows on a bare X server (no window manager): their properties,
// what they show, the screen read around them, and the desktop's requests.
#include "x11_fixture.h"  // first: the backend's names before Xlib's macros
#include "display/screen/screen_source.h"
#include "display/x11/connection.h"
#include "display/x11/shm_segment.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace tw::testing_x11 {
namespace {

struct Prop {
  Atom type = None;
  int format = 0;
  std::vector<long> longs;  // format 32
  std::string bytes;        // format 8
};

Prop readProp(Display* d, ::Window w, const char* name) {
  Prop p;
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1 << 20, False, AnyPropertyType, &type, &format, &n,
                         &after, &data) != Success)
    return p;
  p.type = type;
  p.format = format;
  if (data && format == 32) p.longs.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + n);
  if (data && format == 8) p.bytes.assign(reinterpret_cast<char*>(data), n);
  if (data) XFree(data);
  return p;
}

long atom(Display* d, const char* name) { return static_cast<long>(XInternAtom(d, name, False)); }

using WindowTest = X11Test;

TEST_F(WindowTest, MainWindowCarriesWhatTheDesktopReadsBeforeTheFirstMap) {
  IconImage icon;
  icon.width = 2;
  icon.height = 1;
  icon.andMask = {1, 0};
  icon.xorColor = {0x000000, 0x123456};
  WindowSpec desc = panelSpec();
  desc.title = "Tintwell caf\xC3\xA9";  // UTF-8, as the layer's titles are
  desc.icon = &icon;
  const WindowId w = backend_->createWindow(desc);
  const ::Window x = xid(w);
  x11_->sync();

  EXPECT_EQ(readProp(peer_, x, "WM_CLASS").bytes, std::string("tintwell\0Tintwell\0", 18));
  Prop name = readProp(peer_, x, "WM_NAME");
  EXPECT_EQ(name.type, XA_STRING);
  EXPECT_EQ(name.bytes, "Tintwell caf\xE9");
  Prop netName = readProp(peer_, x, "_NET_WM_NAME");
  EXPECT_EQ(netName.type, static_cast<Atom>(atom(peer_, "UTF8_STRING")));
  EXPECT_EQ(netName.bytes, "Tintwell caf\xC3\xA9");

  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(peer_, x, &hints, &supplied));
  EXPECT_EQ(hints.flags & (PPosition | PMinSize | PMaxSize), PPosition | PMinSize | PMaxSize);
  EXPECT_EQ(hints.min_width, 196);
  EXPECT_EQ(hints.max_width, 196);
  EXPECT_EQ(hints.min_height, 150);
  EXPECT_EQ(hints.max_height, 150);

  XWMHints* wm = XGetWMHints(peer_, x);
  ASSERT_TRUE(wm);
  EXPECT_TRUE(wm->flags & InputHint);
  EXPECT_TRUE(wm->input);
  XFree(wm);

  EXPECT_EQ(readProp(peer_, x, "WM_PROTOCOLS").longs, std::vector<long>{atom(peer_, "WM_DELETE_WINDOW")});
  EXPECT_EQ(readProp(peer_, x, "_MOTIF_WM_HINTS").longs, (std::vector<long>{2, 0, 0, 0, 0}));
  EXPECT_EQ(readProp(peer_, x, "_NET_WM_STATE").longs, std::vector<long>{atom(peer_, "_NET_WM_STATE_ABOVE")});
  EXPECT_EQ(readProp(peer_, x, "_NET_WM_WINDOW_TYPE").longs,
            std::vector<long>{atom(peer_, "_NET_WM_WINDOW_TYPE_NORMAL")});
  // Transparent where the mask keeps the screen and the colour is black.
  // (Xlib widens CARD32 items to long with their sign.)
  std::vector<uint32_t> iconData;
  for (long v : readProp(peer_, x, "_NET_WM_ICON").longs) iconData.push_back(static_cast<uint32_t>(v));
  EXPECT_EQ(iconData, (std::vector<uint32_t>{2, 1, 0, 0xFF123456}));

  backend_->showWindow(w, true);
  // The map goes out with the window's first picture, when the program
  // next looks for input.
  ASSERT_TRUE(eventually([&] {
    pump(std::chrono::milliseconds(0));
    XWindowAttributes a;
    return XGetWindowAttributes(peer_, x, &a) && a.map_state == IsViewable;
  }));
  XWindowAttributes a;
  XGetWindowAttributes(peer_, x, &a);
  EXPECT_EQ(a.x, 300);
  EXPECT_EQ(a.y, 300);
  EXPECT_EQ(a.width, 196);
  EXPECT_EQ(a.height, 150);
  EXPECT_FALSE(a.override_redirect);

  backend_->setTitle(w, "Other");
  x11_->sync();
  EXPECT_EQ(readProp(peer_, x, "_NET_WM_NAME").bytes, "Other");
}

TEST_F(WindowTest, DialogsAreTransientAndModalAndPopupsBypassTheWindowManager) {
  const WindowId panel = backend_->createWindow(panelSpec());
  const WindowSpec d = aboutSpec(panel, Rect::fromSize(320, 320, 120, 80));
  const WindowId dialog = backend_->createWindow(d);
  WindowSpec p = d;
  p.role = WindowRole::Popup;
  p.owner = 0;
  const WindowId popup = backend_->createWindow(p);
  x11_->sync();

  ::Window owner = 0;
  ASSERT_TRUE(XGetTransientForHint(peer_, xid(dialog), &owner));
  EXPECT_EQ(owner, xid(panel));
  EXPECT_EQ(readProp(peer_, xid(dialog), "_NET_WM_WINDOW_TYPE").longs,
            std::vector<long>{atom(peer_, "_NET_WM_WINDOW_TYPE_DIALOG")});
  EXPECT_EQ(readProp(peer_, xid(dialog), "_NET_WM_STATE").longs,
            std::vector<long>{atom(peer_, "_NET_WM_STATE_MODAL")});
  XWindowAttributes a;
  XGetWindowAttributes(peer_, xid(popup), &a);
  EXPECT_TRUE(a.override_redirect);
  XGetWindowAttributes(peer_, xid(dialog), &a);
  EXPECT_FALSE(a.override_redirect);
}

// The layer shows a window, paints it and then looks for input: the desktop
// gets the map and the first picture in one write, so the window is never
// seen empty.
TEST_F(WindowTest, AShownWindowAppearsWithItsFirstPicture) {
  const WindowId w = backend_->createWindow(panelSpec());
  const ::Window x = xid(w);
  backend_->showWindow(w, true);
  const Surface s = solid({196, 150}, 0x3060C0);
  backend_->present(w, s, s.bounds());
  // All the backend has sent has reached the server (the window exists)
  // before the other client asks about it.
  x11_->sync();
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(peer_, x, &a));
  EXPECT_EQ(a.map_state, IsUnmapped);

  x11_->sendDueMaps();  // as the program's next look for input does
  ASSERT_TRUE(eventually([&] { return XGetWindowAttributes(peer_, x, &a) && a.map_state == IsViewable; }));
  EXPECT_EQ(peerRead(Rect::fromSize(300, 300, 196, 150)), std::vector<uint32_t>(196u * 150u, 0x3060C0));
  // The exposure the map brings came before the picture: nothing to answer.
  EXPECT_FALSE(nextEvent([](const Event& ev) { return ev.type == ev::expose; }, nullptr,
                         std::chrono::milliseconds(200)));
}

// What the layer does to a window before its map (making it, naming it,
// placing it, raising it, showing it) waits in the backend's output and
// goes to the server with the first request that needs an answer, as a
// start's first read of the screen: each write of its own would wake the
// server once more.
TEST_F(WindowTest, AWindowNotYetMappedReachesTheServerWithTheFirstRead) {
  const WindowId w = backend_->createWindow(panelSpec());
  const ::Window x = xid(w);
  backend_->setTitle(w, "Renamed");
  backend_->moveWindow(w, Rect::fromSize(310, 320, 196, 150));
  backend_->raiseWindow(w);
  backend_->showWindow(w, true);
  backend_->raiseWindow(w);
  auto onServer = [&] {
    XSync(peer_, False);
    ::Window root, parent, *children = nullptr;
    unsigned count = 0;
    bool found = false;
    if (XQueryTree(peer_, DefaultRootWindow(peer_), &root, &parent, &children, &count))
      for (unsigned i = 0; i < count; ++i) found = found || children[i] == x;
    if (children) XFree(children);
    return found;
  };
  EXPECT_FALSE(onServer());

  uint32_t corner = 0;
  ASSERT_TRUE(backend_->readScreen(Rect::fromSize(0, 0, 1, 1), &corner));
  ASSERT_TRUE(onServer());
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(peer_, x, &a));
  EXPECT_EQ(a.map_state, IsUnmapped);  // the map still goes with the first picture
  EXPECT_EQ(a.x, 310);
  EXPECT_EQ(a.y, 320);
  char* name = nullptr;
  ASSERT_TRUE(XFetchName(peer_, x, &name));
  EXPECT_STREQ(name, "Renamed");
  XFree(name);
}

TEST_F(WindowTest, PresentShowsOnlyTheDirtyPartAndExposeIsAnsweredFromIt) {
  const WindowId w = showWindow(panelSpec());
  Surface s = solid({196, 150}, 0x102030);
  backend_->present(w, s, s.bounds());
  x11_->sendPresentations();  // as the event wait does before it blocks
  // A part of the surface presented again: only that part goes out, even
  // where the rest of the surface differs from the screen.
  s.fill(s.bounds(), 0xA0B0C0);
  backend_->present(w, s, Rect{10, 10, 20, 20});
  x11_->sendPresentations();
  x11_->sync();

  std::vector<uint32_t> shown = peerRead(Rect::fromSize(300, 300, 196, 150));
  ASSERT_EQ(shown.size(), 196u * 150u);
  auto at = [&](int x, int y) { return shown[static_cast<size_t>(y) * 196 + x]; };
  EXPECT_EQ(at(10, 10), 0xA0B0C0u);
  EXPECT_EQ(at(19, 19), 0xA0B0C0u);
  EXPECT_EQ(at(20, 19), 0x102030u);
  EXPECT_EQ(at(9, 10), 0x102030u);
  EXPECT_EQ(at(195, 149), 0x102030u);

  // A picture in two colours, presented whole, for the exposure below.
  s.fill(Rect{0, 0, 98, 150}, 0x405060);
  backend_->present(w, s, s.bounds());
  x11_->sendPresentations();
  x11_->sync();
  shown = peerRead(Rect::fromSize(300, 300, 196, 150));
  EXPECT_EQ(at(0, 0), 0x405060u);
  EXPECT_EQ(at(195, 149), 0xA0B0C0u);

  // Cover it with another client's window and take that away again: the
  // backend repaints from what it presented, and tells the layer.
  const ::Window cover = peerWindow(Rect::fromSize(280, 280, 100, 100), 0xFFFFFF, true);
  ASSERT_TRUE(eventually([&] { return peerRead(Rect::fromSize(310, 310, 1, 1)) == std::vector<uint32_t>{0xFFFFFF}; }));
  XDestroyWindow(peer_, cover);
  Event e;
  ASSERT_TRUE(nextEvent([](const Event& ev) { return ev.type == ev::expose; }, &e));
  EXPECT_EQ(e.window, w);
  pump(std::chrono::milliseconds(50));
  x11_->sync();
  EXPECT_EQ(peerRead(Rect::fromSize(300, 300, 196, 150)), shown);
}

TEST_F(WindowTest, PutsThroughTheSharedSegmentShowWhatWasDrawn) {
  // The panel's size, and one whose parts are too large to go in the
  // request while the server may still read the segment: they wait for it.
  for (Size size : {Size{196, 150}, Size{400, 300}}) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    const Rect frame = Rect::fromSize(300, 300, size.width, size.height);
    const WindowId w = showWindow(panelSpec(frame));
    x11_->prepareSegments();  // as the first idle wait does
    Surface s(size.width, size.height);
    auto paint = [&](const Rect& r, uint32_t tint) {
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) s.setPixel(x, y, (static_cast<uint32_t>(x << 16 | y << 8) ^ tint) & 0xFFFFFFu);
    };
    auto shows = [&] {
      x11_->sync();
      return peerRead(frame) == std::vector<uint32_t>(s.data(), s.data() + static_cast<size_t>(s.width()) * s.height());
    };
    // The whole picture, through the segment.
    paint(s.bounds(), 0);
    backend_->present(w, s, s.bounds());
    x11_->sendPresentations();
    EXPECT_TRUE(shows());
    // A part through it again (the server is known to be done with the
    // segment), then more before anything came back: they go in the
    // request (or wait, if large), and the segment keeps what the server
    // may still read.
    paint(Rect{10, 20, 60, 45}, 0x0000FF);
    backend_->present(w, s, Rect{10, 20, 60, 45});
    x11_->sendPresentations();
    EXPECT_TRUE(shows());
    const Rect right{size.width / 2, 5, size.width - 6, size.height - 10};
    const Rect bottom{0, size.height / 2, size.width * 3 / 5, size.height};
    for (auto [r, tint] : {std::pair{right, 0xFF00FFu}, std::pair{bottom, 0x00FF00u}, std::pair{s.bounds(), 0x808080u}}) {
      paint(r, tint);
      backend_->present(w, s, r);
      x11_->sendPresentations();
    }
    EXPECT_TRUE(shows());
    backend_->destroyWindow(w);
  }
}

TEST_F(WindowTest, SharedMemoryIsThereOnceAsked) {
  // Xvfb has MIT-SHM: the reads and puts below go through segments, which
  // would silently fall back to core requests if none attached.
  auto c = display::x11::Connection::open();
  ASSERT_TRUE(c);
  ASSERT_TRUE(c->hasShm());
  const auto segment = display::x11::ShmSegment::attach(*c, 64 * 4);
  ASSERT_TRUE(segment);
  ASSERT_TRUE(segment->read(c->root(), Rect::fromSize(0, 0, 8, 8)));
  // Off the root, the server refuses the read: an error, reported.
  EXPECT_FALSE(segment->read(c->root(), Rect::fromSize(1020, 0, 8, 8)));
}

TEST_F(WindowTest, ReadScreenGivesTheRootAndBlackOffTheScreen) {
  // A window reaching past the bottom-right corner of the 1024x768 screen.
  const Rect frame = Rect::fromSize(990, 730, 50, 50);
  const WindowId w = showWindow(panelSpec(frame));
  Surface s(50, 50);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 50; ++x) s.setPixel(x, y, static_cast<uint32_t>(x << 16 | y << 8 | 0x80));
  backend_->present(w, s, s.bounds());
  x11_->sync();

  struct Case {
    Rect r;
    bool prepareFirst;  // the segments made first, as an idle wait does
  };
  // 60x60 by a core request; then through the small reads' segment; 300x300
  // through one it grows to; 60x60 again in that one; one wholly off.
  const Rect square = Rect::fromSize(1000, 740, 60, 60);
  for (Case c : {Case{square, false}, Case{square, true}, Case{Rect::fromSize(800, 600, 300, 300), false},
                 Case{square, false}, Case{Rect::fromSize(-70, -70, 60, 60), false}}) {
    SCOPED_TRACE(testing::Message() << c.r.left << "," << c.r.top << " " << c.r.width() << "x" << c.r.height()
                                    << (c.prepareFirst ? " prepared" : ""));
    if (c.prepareFirst) x11_->prepareSegments();
    std::vector<uint32_t> got(static_cast<size_t>(c.r.width()) * c.r.height(), 0xDEADBEEF);
    backend_->readScreen(c.r, got.data());
    const Rect inside = c.r.intersect(Rect{0, 0, 1024, 768});
    const std::vector<uint32_t> root = inside.empty() ? std::vector<uint32_t>{} : peerRead(inside);
    int wrong = 0;
    for (int y = c.r.top; y < c.r.bottom; ++y)
      for (int x = c.r.left; x < c.r.right; ++x) {
        const uint32_t v = got[static_cast<size_t>(y - c.r.top) * c.r.width() + (x - c.r.left)];
        uint32_t want = 0;
        if (inside.contains(x, y))
          want = root[static_cast<size_t>(y - inside.top) * inside.width() + (x - inside.left)];
        if (v != want && wrong++ < 3) ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << v << " not " << want;
      }
    EXPECT_EQ(wrong, 0);
  }
  // And the window's own pixel, as a fixed point of the comparison above.
  uint32_t px = 0;
  backend_->readScreen(Rect::fromSize(1000, 740, 1, 1), &px);
  EXPECT_EQ(px, static_cast<uint32_t>(10 << 16 | 10 << 8 | 0x80));
}

TEST_F(WindowTest, AReadAgainSeesOurPresentationsAtOnceAndOtherClientsAfterAWait) {
  // The magnifier's square read twice while one input is handled, with the
  // program's own drawing there in between, then after a wait with another
  // client's drawing there.
  const WindowId w = showWindow(panelSpec());
  Surface s = solid({196, 150}, 0x102030);
  backend_->present(w, s, s.bounds());
  x11_->sync();
  const Rect square = Rect::fromSize(280, 280, 60, 60);  // overlaps the panel at (300,300)
  auto read = [&](const Rect& r) {
    std::vector<uint32_t> got(static_cast<size_t>(r.width()) * r.height());
    backend_->readScreen(r, got.data());
    return got;
  };
  const std::vector<uint32_t> first = read(square);
  EXPECT_EQ(first[30 * 60 + 30], 0x102030u);
  EXPECT_EQ(read(square), first);

  s.fill(Rect{0, 0, 20, 20}, 0xA0B0C0);
  backend_->present(w, s, Rect{0, 0, 20, 20});
  EXPECT_EQ(read(square)[25 * 60 + 25], 0xA0B0C0u);

  const ::Window cover = peerWindow(Rect::fromSize(270, 270, 20, 20), 0xFFFFFF, true);
  pump(std::chrono::milliseconds(20));
  EXPECT_EQ(read(square)[0], 0xFFFFFFu);
  XDestroyWindow(peer_, cover);
  XSync(peer_, False);
}

TEST_F(WindowTest, DeleteWindowRequestBecomesCloseRequest) {
  const WindowId w = showWindow(panelSpec());
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = xid(w);
  e.xclient.message_type = XInternAtom(peer_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = atom(peer_, "WM_DELETE_WINDOW");
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(peer_, xid(w), False, NoEventMask, &e);
  Event got;
  ASSERT_TRUE(nextEvent([](const Event& ev) { return ev.type == ev::closeRequest; }, &got));
  EXPECT_EQ(got.window, w);
}

TEST_F(WindowTest, TopmostStaysAboveOtherClientsWithoutAWindowManager) {
  showPanelOf(0x00FF00);
  const ::Window other = peerWindow(Rect::fromSize(250, 250, 200, 200), 0xFF0000);
  EXPECT_TRUE(eventually([&] {
    pump(std::chrono::milliseconds(0));
    return peerRead(Rect::fromSize(320, 320, 1, 1)) == std::vector<uint32_t>{0x00FF00};
  }));
  XRaiseWindow(peer_, other);
  XSync(peer_, False);
  EXPECT_TRUE(eventually([&] {
    pump(std::chrono::milliseconds(0));
    return peerRead(Rect::fromSize(320, 320, 1, 1)) == std::vector<uint32_t>{0x00FF00};
  }));
}

TEST_F(WindowTest, ADialogShownOverTheTopmostPanelStaysAboveIt) {
  // Without a window manager we stack our own windows. The dialog's map is
  // still on its way when the restack runs; it must count as shown.
  const WindowId panel = showWindow(panelSpec());
  x11_->sync();
  pump(std::chrono::milliseconds(50));
  const WindowId dialog = backend_->createWindow(aboutSpec(panel, Rect::fromSize(350, 340, 120, 80)));
  backend_->showWindow(dialog, true);
  Surface green = solid({196, 150}, 0x00FF00), blue = solid({120, 80}, 0x0000FF);
  EXPECT_TRUE(eventually([&] {
    pump(std::chrono::milliseconds(0));
    backend_->present(panel, green, green.bounds());
    backend_->present(dialog, blue, blue.bounds());
    x11_->sendPresentations();
    x11_->sync();
    return peerRead(Rect::fromSize(400, 380, 1, 1)) == std::vector<uint32_t>{0x0000FF};
  }));
  EXPECT_EQ(peerRead(Rect::fromSize(320, 320, 1, 1)), std::vector<uint32_t>{0x00FF00});
}

TEST_F(WindowTest, TwoTopmostCopiesDoNotFightOverTheTop) {
  auto second = display::x11::create();
  ASSERT_TRUE(second);
  const WindowId mine = showWindow(panelSpec());
  const WindowId theirs = second->createWindow(panelSpec(Rect::fromSize(350, 330, 196, 150)));
  second->showWindow(theirs, true);
  // Count the restacks the two cause from now on.
  XSelectInput(peer_, DefaultRootWindow(peer_), SubstructureNotifyMask);
  XSync(peer_, False);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < end) {
    Event e;
    backend_->waitEvent(e, 2);
    second->waitEvent(e, 2);
  }
  int configures = 0;
  while (XPending(peer_)) {
    XEvent e;
    XNextEvent(peer_, &e);
    if (e.type == ConfigureNotify) ++configures;
  }
  EXPECT_LT(configures, 10);
  // The one shown later is on top where they overlap.
  Surface green = solid({196, 150}, 0x00FF00), blue = solid({196, 150}, 0x0000FF);
  backend_->present(mine, green, green.bounds());
  second->present(theirs, blue, blue.bounds());
  auto* other = static_cast<display::x11::X11Display*>(second.get());
  x11_->sendPresentations();
  other->sendPresentations();
  x11_->sync();
  other->sync();
  EXPECT_EQ(peerRead(Rect::fromSize(400, 400, 1, 1)), std::vector<uint32_t>{0x0000FF});
  EXPECT_EQ(peerRead(Rect::fromSize(320, 310, 1, 1)), std::vector<uint32_t>{0x00FF00});
}

TEST_F(WindowTest, MovesAndHidesWithoutReportingThemBack) {
  const WindowId w = showWindow(panelSpec());
  backend_->moveWindow(w, Rect::fromSize(100, 120, 196, 150));
  backend_->moveWindow(w, Rect::fromSize(110, 130, 196, 150));
  x11_->sync();
  XWindowAttributes a;
  XGetWindowAttributes(peer_, xid(w), &a);
  EXPECT_EQ(a.x, 110);
  EXPECT_EQ(a.y, 130);
  backend_->showWindow(w, false);
  // Our own moves and hide are no news to the layer.
  EXPECT_FALSE(nextEvent(
      [](const Event& ev) { return ev.type == ev::windowMoved || ev.type == ev::minimized; },
      nullptr, std::chrono::milliseconds(200)));
  XGetWindowAttributes(peer_, xid(w), &a);
  EXPECT_EQ(a.map_state, IsUnmapped);
  // Without a window manager nobody performs the caption drag for us.
  EXPECT_FALSE(backend_->beginSystemMove(w, {150, 140}));
}

TEST_F(WindowTest, WaitEventTimesOutAndWakes) {
  Event e;
  EXPECT_FALSE(backend_->waitEvent(e, 30));
  std::thread t([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    backend_->wake();
  });
  EXPECT_FALSE(backend_->waitEvent(e, -1));  // returns only because of wake()
  t.join();
}

class NoShmWindowTest : public X11Test {
 protected:
  NoShmWindowTest() : X11Test("1024x768x24", {"-extension", "MIT-SHM"}) {}
};

TEST_F(NoShmWindowTest, PutsAndReadsGoInTheRequestsWhereTheServerHasNoSharedMemory) {
  auto c = display::x11::Connection::open();
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->hasShm());
  const Rect frame = Rect::fromSize(300, 300, 196, 150);
  const WindowId w = showWindow(panelSpec(frame));
  x11_->prepareSegments();  // asks for none
  Surface s(196, 150);
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 196; ++x) s.setPixel(x, y, static_cast<uint32_t>(x << 16 | y << 8 | 0x40));
  backend_->present(w, s, s.bounds());
  x11_->sendPresentations();
  x11_->sync();
  EXPECT_EQ(peerRead(frame), std::vector<uint32_t>(s.data(), s.data() + 196 * 150));
  // A small read and one large enough to want a segment of its own.
  for (Rect r : {Rect::fromSize(330, 320, 60, 60), Rect::fromSize(250, 250, 300, 300)}) {
    std::vector<uint32_t> got(static_cast<size_t>(r.width()) * r.height());
    ASSERT_TRUE(backend_->readScreen(r, got.data()));
    EXPECT_EQ(got, peerRead(r));
  }
}

class DeepWindowTest : public X11Test {
 protected:
  DeepWindowTest() : X11Test("640x480x16") {}
};

TEST_F(DeepWindowTest, SixteenBitScreensRoundTripThroughTheVisualsMasks) {
  const WindowId w = showWindow(panelSpec(Rect::fromSize(10, 10, 4, 1)));
  Surface s(4, 1);
  const uint32_t colours[4] = {0xFFFFFF, 0x000000, 0xFF0000, 0x12F0A5};
  for (int x = 0; x < 4; ++x) s.setPixel(x, 0, colours[x]);
  backend_->present(w, s, s.bounds());
  x11_->sync();
  uint32_t got[4] = {};
  backend_->readScreen(Rect::fromSize(10, 10, 4, 1), got);
  EXPECT_EQ(got[0], 0xFFFFFFu);
  EXPECT_EQ(got[1], 0x000000u);
  EXPECT_EQ(got[2], 0xFF0000u);
  // 5-6-5 keeps the top bits of each channel and widens them again.
  EXPECT_EQ(got[3], 0x10F3A5u);
}

TEST(X11Open, NoDisplayIsOneClearLineAndNull) {
  struct Env {
    const char* display;
    const char* wayland;
    const char* says;
  };
  for (Env c : {Env{nullptr, nullptr, "DISPLAY is not set\n"}, Env{":4711", nullptr, "\":4711\""},
                Env{nullptr, "wayland-0", "no XWayland"}}) {
    if (c.wayland)
      setenv("WAYLAND_DISPLAY", c.wayland, 1);
    else
      unsetenv("WAYLAND_DISPLAY");
    if (c.display)
      setenv("DISPLAY", c.display, 1);
    else
      unsetenv("DISPLAY");
    testing::internal::CaptureStderr();
    auto b = display::x11::create();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(b);
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

// A start's atoms and the probe of the root are asked as the connection
// opens, before anything else is called on it, and answered when first
// used; every group names the atoms the server gives those names.
TEST(X11Open, AtomsAndTheProbeAreAskedAsTheConnectionOpens) {
  Xvfb server;
  SKIP_WITHOUT_XVFB(server);
  Display* peer = XOpenDisplay(server.name().c_str());
  ASSERT_TRUE(peer);
  setenv("DISPLAY", server.name().c_str(), 1);
  auto c = display::x11::Connection::open();
  ASSERT_TRUE(c);
  // Nobody else on this fresh server knows the name.
  EXPECT_TRUE(eventually([&] { return XInternAtom(peer, "_MOTIF_WM_HINTS", True) != None; }));
  auto same = [&](const char* name, Atom ours) { EXPECT_EQ(ours, XInternAtom(peer, name, False)) << name; };
  const display::x11::Atoms& start = c->atoms();
  same("WM_PROTOCOLS", start.WM_PROTOCOLS);
  same("_NET_WM_STATE_ABOVE", start._NET_WM_STATE_ABOVE);
  same("_MOTIF_WM_HINTS", start._MOTIF_WM_HINTS);
  const display::x11::Atoms& later = c->laterAtoms();
  same("_NET_WM_WINDOW_TYPE_DIALOG", later._NET_WM_WINDOW_TYPE_DIALOG);
  same("TW_TIME", later.TW_TIME);
  const display::x11::Atoms& clipboard = c->clipboardAtoms();
  same("CLIPBOARD", clipboard.CLIPBOARD);
  same("text/plain;charset=utf-8", clipboard.TEXT_PLAIN_UTF8);
  same("TW_SAVE_TARGETS", clipboard.TW_SAVE_TARGETS);
  // The probe's answer, then a probe of its own for each question after it.
  EXPECT_TRUE(c->rootReadable());
  EXPECT_TRUE(c->rootReadable());
  XCloseDisplay(peer);
}

// The route to the screen is what the server can read, whatever the session
// says it is: an X server reads its root; with no route, reads fail and the
// user is told once.
TEST(X11Open, ScreenRouteFollowsWhatTheServerReads) {
  Xvfb server;
  SKIP_WITHOUT_XVFB(server);
  setenv("XDG_SESSION_TYPE", "wayland", 1);
  unsetenv("TINTWELL_SCREEN");
  testing::internal::CaptureStderr();
  auto b = display::x11::create();
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(b);
  EXPECT_STREQ(static_cast<display::x11::X11Display&>(*b).screenRoute(), "x11");
  EXPECT_EQ(err, "") << "an X server that reads its root needs no warning";
  uint32_t px = 1;
  EXPECT_TRUE(b->readScreen(Rect::fromSize(0, 0, 1, 1), &px));
  b.reset();

  // The route is chosen at its first use (here the question which it is).
  setenv("TINTWELL_SCREEN", "mirror", 1);
  testing::internal::CaptureStderr();
  b = display::x11::create();
  const char* route = b ? static_cast<display::x11::X11Display&>(*b).screenRoute() : "";
  err = testing::internal::GetCapturedStderr();
  unsetenv("TINTWELL_SCREEN");
  ASSERT_TRUE(b);
  EXPECT_STREQ(route, "none");
  EXPECT_NE(err.find(display::screen::unreadableNotice()), std::string::npos) << err;
  px = 7;
  EXPECT_FALSE(b->readScreen(Rect::fromSize(0, 0, 1, 1), &px));
  EXPECT_EQ(px, 7u);
  int notices = 0;
  display::Event e;
  while (b->waitEvent(e, 50))
    if (e.type == display::EventType::ScreenUnreadable) notices++;
  EXPECT_EQ(notices, 1);
}

}  // namespace
}  // namespace tw::testing_x11
