// The paths that only a window manager takes: EWMH requests under openbox.
#include "x11_fixture.h"  // first: the backend's names before Xlib's macros

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

namespace tw::testing_x11 {
namespace {

using namespace std::chrono_literals;

class WindowManagerTest : public X11Test {
 protected:
  void SetUp() override {
    if (std::system("command -v openbox >/dev/null 2>&1") != 0) GTEST_SKIP() << "openbox is not installed";
    SKIP_WITHOUT_XVFB(server_);
    ASSERT_TRUE(server_.startWindowManager("openbox")) << "openbox did not start";
    X11Test::SetUp();
  }
  Point rootPosition(WindowId w) {
    int x = 0, y = 0;
    ::Window child;
    XTranslateCoordinates(peer_, xid(w), DefaultRootWindow(peer_), 0, 0, &x, &y, &child);
    return {x, y};
  }
  std::vector<long> states(WindowId w) {
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    std::vector<long> out;
    XGetWindowProperty(peer_, xid(w), XInternAtom(peer_, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM, &type,
                       &format, &n, &after, &data);
    if (data) {
      out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + n);
      XFree(data);
    }
    return out;
  }
};

TEST_F(WindowManagerTest, PanelIsUndecoratedAboveAndMovedByTheCaptionDrag) {
  const WindowId w = showWindow(panelSpec());
  EXPECT_TRUE(eventually([&] {
    pump(0ms);
    const auto s = states(w);
    return std::find(s.begin(), s.end(), static_cast<long>(XInternAtom(peer_, "_NET_WM_STATE_ABOVE", False))) !=
           s.end();
  }));
  Surface s(196, 150, 0x00FF00);
  backend_->present(w, s, s.bounds());
  pump(100ms);
  const Point at = rootPosition(w);
  // No frame of the window manager's around ours.
  ::Window root, parent, *children = nullptr;
  unsigned count = 0;
  XQueryTree(peer_, xid(w), &root, &parent, &children, &count);
  if (children) XFree(children);
  int fx, fy;
  unsigned fw = 0, fh = 0, border, depth;
  XGetGeometry(peer_, parent, &root, &fx, &fy, &fw, &fh, &border, &depth);
  if (parent != root) {
    EXPECT_EQ(fw, 196u);
    EXPECT_EQ(fh, 150u);
  }

  // Another program's window raised over ours stays below the topmost panel.
  peerWindow(Rect::fromSize(at.x - 20, at.y - 20, 200, 200), 0xFF0000);
  pump(300ms);
  const Point inside{at.x + 10, at.y + 10};
  EXPECT_EQ(peerRead(Rect::fromSize(inside.x, inside.y, 1, 1)), std::vector<uint32_t>{0x00FF00});

  // The caption drag: pressed, handed to the window manager, moved, released.
  XTestFakeMotionEvent(peer_, -1, inside.x, inside.y, CurrentTime);
  XTestFakeButtonEvent(peer_, 1, True, CurrentTime);
  XSync(peer_, False);
  ASSERT_TRUE(nextEvent([](const Event& e) { return e.type == ev::buttonPress; }));
  ASSERT_TRUE(backend_->beginSystemMove(w, inside));
  pump(100ms);
  for (int step = 1; step <= 10; ++step) {
    XTestFakeMotionEvent(peer_, -1, inside.x + 10 * step, inside.y + 5 * step, CurrentTime);
    XSync(peer_, False);
    pump(10ms);
  }
  XTestFakeButtonEvent(peer_, 1, False, CurrentTime);
  XSync(peer_, False);
  Event moved;
  ASSERT_TRUE(nextEvent(
      [&](const Event& e) { return e.type == ev::windowMoved && e.rect.left == at.x + 100; }, &moved, 3s));
  EXPECT_EQ(moved.window, w);
  EXPECT_EQ(moved.rect.top, at.y + 50);
  EXPECT_EQ(moved.rect.width(), 196);
  EXPECT_EQ(rootPosition(w), (Point{at.x + 100, at.y + 50}));
}

TEST_F(WindowManagerTest, MinimizeIconifiesAndShowRestores) {
  const WindowId w = showWindow(panelSpec());
  pump(100ms);
  backend_->minimizeWindow(w);
  Event e;
  ASSERT_TRUE(nextEvent([](const Event& ev) { return ev.type == ev::minimized; }, &e));
  EXPECT_EQ(e.window, w);
  XWindowAttributes a;
  XGetWindowAttributes(peer_, xid(w), &a);
  EXPECT_NE(a.map_state, IsViewable);
  // Its title still shows in a taskbar: a new one goes out at once.
  backend_->setTitle(w, "Renamed");
  EXPECT_TRUE(eventually([&] {
    char* name = nullptr;
    const bool renamed = XFetchName(peer_, xid(w), &name) && std::string(name) == "Renamed";
    if (name) XFree(name);
    return renamed;
  }));
  backend_->showWindow(w, true);
  EXPECT_TRUE(eventually([&] {
    pump(0ms);
    return XGetWindowAttributes(peer_, xid(w), &a) && a.map_state == IsViewable;
  }));
}

TEST_F(WindowManagerTest, FocusIsAskedOfTheManagerAndItsDeathIsNoticed) {
  WindowSpec second = panelSpec(Rect::fromSize(600, 100, 100, 80));
  second.topmost = false;
  const WindowId a = showWindow(panelSpec());
  const WindowId b = showWindow(second);
  pump(200ms);
  backend_->focusWindow(a);
  EXPECT_TRUE(nextEvent([&](const Event& e) { return e.type == ev::focusIn && e.window == a; }));
  backend_->focusWindow(b);
  EXPECT_TRUE(nextEvent([&](const Event& e) { return e.type == ev::focusIn && e.window == b; }));

  // A manager that crashes leaves _NET_SUPPORTED behind: we must not wait
  // for a caption drag that nobody performs.
  server_.stopClient(SIGKILL);
  pump(300ms);
  EXPECT_FALSE(backend_->beginSystemMove(a, {310, 310}));
}

}  // namespace
}  // namespace tw::testing_x11
