// Real input through XTEST arriving as the layer's hardware events; the
// pointer grab, warping and the cursor shown.
#include "x11_fixture.h"  // first: the backend's names before Xlib's macros

#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace tw::testing_x11 {
namespace {

class InputTest : public X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    panel_ = showWindow(panelSpec());
    moveTo(400, 350);  // focus follows the pointer on a bare server
    pump(std::chrono::milliseconds(20));
  }
  void moveTo(int x, int y) {
    XTestFakeMotionEvent(peer_, -1, x, y, CurrentTime);
    XSync(peer_, False);
  }
  void button(unsigned b, bool down) {
    XTestFakeButtonEvent(peer_, b, down, CurrentTime);
    XSync(peer_, False);
  }
  void key(KeySym sym, bool down) {
    XTestFakeKeyEvent(peer_, XKeysymToKeycode(peer_, sym), down, CurrentTime);
    XSync(peer_, False);
  }
  bool nextOf(display::EventType type, Event* out) {
    return nextEvent([type](const Event& e) { return e.type == type; }, out);
  }
  WindowId panel_ = 0;
};

TEST_F(InputTest, PointerMovesAndButtonsComeWithScreenCoordinates) {
  moveTo(320, 310);
  Event e;
  ASSERT_TRUE(nextEvent([](const Event& ev) { return ev.type == ev::pointerMove && ev.x == 320; }, &e));
  EXPECT_EQ(e.y, 310);
  EXPECT_EQ(e.window, panel_);

  // The wheel gives no button events; the next event is the middle press.
  for (unsigned b : {4u, 2u}) {
    button(b, true);
    button(b, false);
  }
  for (unsigned b : {1u, 3u}) {
    button(b, true);
    button(b, false);
  }
  const display::Button order[] = {display::Button::Middle, display::Button::Left, display::Button::Right};
  for (display::Button want : order) {
    ASSERT_TRUE(nextOf(ev::buttonPress, &e));
    EXPECT_EQ(e.button, want);
    EXPECT_EQ(e.x, 320);
    EXPECT_EQ(e.y, 310);
    ASSERT_TRUE(nextOf(ev::buttonRelease, &e));
    EXPECT_EQ(e.button, want);
  }
}

TEST_F(InputTest, KeysGiveVirtualKeysCharactersAndModifiers) {
  struct Case {
    KeySym modifier;  // held during the key, 0 for none
    KeySym sym;
    uint32_t vk;
    uint32_t ch;
    uint32_t modifiers;
  };
  const Case cases[] = {
      {0, XK_a, 'A', 'a', 0},
      {XK_Shift_L, XK_a, 'A', 'A', display::ModShift},
      {0, XK_slash, 0xBF, '/', 0},
      {XK_Shift_L, XK_slash, 0xBF, '?', display::ModShift},
      {XK_Shift_L, XK_1, '1', '!', display::ModShift},
      {XK_Control_L, XK_x, 'X', 'x', display::ModControl},
      {XK_Alt_L, XK_f, 'F', 'f', display::ModAlt},
      {0, XK_Return, 0x0D, 0x0D, 0},
      {0, XK_Escape, 0x1B, 0x1B, 0},
      {0, XK_BackSpace, 0x08, 0x08, 0},
      {0, XK_Delete, 0x2E, 0, 0},
      {0, XK_Left, 0x25, 0, 0},
      {0, XK_F5, 0x74, 0, 0},
      {0, XK_Next, 0x22, 0, 0},
      {0, XK_bracketleft, 0xDB, '[', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(XKeysymToString(c.sym));
    if (c.modifier) key(c.modifier, true);
    key(c.sym, true);
    key(c.sym, false);
    if (c.modifier) key(c.modifier, false);
    Event e;
    ASSERT_TRUE(nextEvent([&](const Event& ev) { return ev.type == ev::keyPress && ev.vk == c.vk; }, &e));
    EXPECT_EQ(e.ch, c.ch);
    EXPECT_EQ(e.modifiers, c.modifiers);
    EXPECT_FALSE(e.repeat);
    EXPECT_EQ(e.window, panel_);
    ASSERT_TRUE(nextEvent([&](const Event& ev) { return ev.type == ev::keyRelease && ev.vk == c.vk; }, &e));
  }
  // The modifier keys themselves.
  struct Mod {
    KeySym sym;
    uint32_t vk;
  };
  for (Mod m : {Mod{XK_Shift_L, 0x10}, Mod{XK_Control_R, 0x11}, Mod{XK_Alt_L, 0x12}}) {
    key(m.sym, true);
    key(m.sym, false);
    EXPECT_TRUE(nextEvent([&](const Event& ev) { return ev.type == ev::keyPress && ev.vk == m.vk; }))
        << XKeysymToString(m.sym);
  }
}

TEST_F(InputTest, AHeldKeyRepeatsWithoutReleases) {
  // The server's own auto-repeat, made quick.
  XkbSetAutoRepeatRate(peer_, XkbUseCoreKbd, 50, 20);
  XSync(peer_, False);
  key(XK_Right, true);
  std::vector<Event> got;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < end) {
    Event e;
    if (backend_->waitEvent(e, 10) && (e.type == ev::keyPress || e.type == ev::keyRelease)) got.push_back(e);
  }
  key(XK_Right, false);
  nextEvent([&](const Event& ev) {
    if (ev.type == ev::keyPress || ev.type == ev::keyRelease) got.push_back(ev);
    return ev.type == ev::keyRelease;
  });
  ASSERT_GE(got.size(), 4u);
  EXPECT_FALSE(got.front().repeat);
  for (size_t i = 1; i + 1 < got.size(); ++i) {
    EXPECT_EQ(got[i].type, ev::keyPress) << i;
    EXPECT_TRUE(got[i].repeat) << i;
  }
  EXPECT_EQ(got.back().type, ev::keyRelease);
  for (const Event& e : got) EXPECT_EQ(e.vk, 0x27u);
}

TEST_F(InputTest, GrabbedPointerReportsEverywhereAndWarps) {
  ASSERT_TRUE(backend_->grabPointer(panel_));
  moveTo(20, 700);
  Event e;
  ASSERT_TRUE(nextEvent([](const Event& ev) { return ev.type == ev::pointerMove && ev.x == 20; }, &e));
  EXPECT_EQ(e.y, 700);
  EXPECT_EQ(e.window, panel_);
  button(1, true);
  button(1, false);
  ASSERT_TRUE(nextOf(ev::buttonRelease, &e));
  EXPECT_EQ(e.x, 20);
  EXPECT_EQ(e.window, panel_);

  backend_->warpPointer({500, 400});
  EXPECT_EQ(backend_->pointerPosition(), (Point{500, 400}));
  ::Window r, c;
  int rx, ry, wx, wy;
  unsigned m;
  XQueryPointer(peer_, DefaultRootWindow(peer_), &r, &c, &rx, &ry, &wx, &wy, &m);
  EXPECT_EQ(rx, 500);
  EXPECT_EQ(ry, 400);

  backend_->ungrabPointer();
  pump(std::chrono::milliseconds(20));
  moveTo(30, 30);
  EXPECT_FALSE(nextEvent([](const Event& ev) { return ev.type == ev::pointerMove && ev.x == 30; }, nullptr,
                         std::chrono::milliseconds(200)));
}

TEST_F(InputTest, TheGrabEndsWithThePixelsThatFollowTheRelease) {
  ASSERT_TRUE(backend_->grabPointer(panel_));
  pump(std::chrono::milliseconds(20));
  panelSurfaces_.push_back(std::make_unique<Surface>(solid({196, 150}, 0x336699)));
  backend_->ungrabPointer();
  backend_->present(panel_, *panelSurfaces_.back(), panelSurfaces_.back()->bounds());
  // A read of the screen over the panel sends its pixels first: one way
  // they reach the screen before the program next waits.
  uint32_t px = 0;
  ASSERT_TRUE(backend_->readScreen(Rect::fromSize(300, 300, 1, 1), &px));
  EXPECT_EQ(px, 0x336699u);
  // Whoever sees them may take the pointer: the release was ours.
  EXPECT_EQ(XGrabPointer(peer_, DefaultRootWindow(peer_), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                         None, CurrentTime),
            GrabSuccess);
  XUngrabPointer(peer_, CurrentTime);
  XSync(peer_, False);
}

TEST_F(InputTest, AGrabThatEndsUnaskedIsReported) {
  ASSERT_TRUE(backend_->grabPointer(panel_));
  pump(std::chrono::milliseconds(20));
  // Another client takes the window away from under the grab.
  XUnmapWindow(peer_, xid(panel_));
  XSync(peer_, False);
  Event e;
  ASSERT_TRUE(nextOf(ev::grabLost, &e));
  EXPECT_EQ(e.window, panel_);
}

TEST_F(InputTest, FocusGoesToAViewableWindowAndIsReported) {
  WindowSpec other = panelSpec(Rect::fromSize(600, 100, 100, 80));
  other.topmost = false;
  const WindowId second = showWindow(other);
  backend_->focusWindow(second);
  Event e;
  ASSERT_TRUE(nextEvent([](const Event& ev) { return ev.type == ev::focusIn; }, &e));
  EXPECT_EQ(e.window, second);
  ::Window focus;
  int revert;
  XGetInputFocus(peer_, &focus, &revert);
  EXPECT_EQ(focus, xid(second));
  backend_->focusWindow(panel_);
  ASSERT_TRUE(nextEvent([](const Event& ev) { return ev.type == ev::focusOut; }, &e));
  EXPECT_EQ(e.window, second);
  ASSERT_TRUE(nextEvent([](const Event& ev) { return ev.type == ev::focusIn; }, &e));
  EXPECT_EQ(e.window, panel_);
  // A hidden window cannot take the keyboard: nothing happens.
  backend_->showWindow(second, false);
  backend_->focusWindow(second);
  XGetInputFocus(peer_, &focus, &revert);
  EXPECT_EQ(focus, xid(panel_));
}

// The cursor the server shows, as ARGB.
struct Shown {
  int width = 0, height = 0, xhot = 0, yhot = 0;
  unsigned long serial = 0;  // the server's number for the cursor object
  std::vector<uint32_t> argb;
  uint32_t at(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
};

Shown shownCursor(Display* d) {
  Shown s;
  XFixesCursorImage* img = XFixesGetCursorImage(d);
  if (!img) return s;
  s.width = img->width;
  s.height = img->height;
  s.xhot = img->xhot;
  s.yhot = img->yhot;
  s.serial = img->cursor_serial;
  for (int i = 0; i < img->width * img->height; ++i) s.argb.push_back(static_cast<uint32_t>(img->pixels[i]));
  XFree(img);
  return s;
}

IconImage cursorImage(int size, Point hot) {
  IconImage c;
  c.width = c.height = size;
  c.isCursor = true;
  c.hotspot = hot;
  c.andMask.assign(size * size, 1);
  c.xorColor.assign(size * size, 0);
  return c;
}

TEST_F(InputTest, CursorsShowTheirTwoColoursMaskAndHotspot) {
  int base = 0, error = 0;
  if (!XFixesQueryExtension(peer_, &base, &error)) GTEST_SKIP() << "no XFIXES";
  // The desktop's own cursor, shown over the bare root.
  moveTo(800, 100);
  const Shown desktop = shownCursor(peer_);
  ASSERT_GT(desktop.width, 0);
  moveTo(400, 350);
  // A pipette-like cursor: black body, white outline, clear elsewhere.
  IconImage pipette = cursorImage(16, {1, 13});
  for (int i = 2; i < 14; ++i) {
    pipette.andMask[i * 16 + i] = 0;  // black diagonal
    pipette.andMask[i * 16 + i + 1] = 0;
    pipette.xorColor[i * 16 + i + 1] = 0xFFFFFF;  // white beside it
  }
  backend_->setCursor(&pipette);
  x11_->sync();
  // The server shows a cursor change when it has handled the request: the
  // waits are bounded, not timed, so a slow build only waits longer.
  const auto limit = std::chrono::seconds(10);
  Shown s;
  ASSERT_TRUE(eventually([&] { return (s = shownCursor(peer_)).width == 16; }, limit));
  const unsigned long pipetteSerial = s.serial;
  EXPECT_EQ(s.height, 16);
  EXPECT_EQ(s.xhot, 1);
  EXPECT_EQ(s.yhot, 13);
  EXPECT_EQ(s.at(5, 5), 0xFF000000u);
  EXPECT_EQ(s.at(6, 5), 0xFFFFFFFFu);
  EXPECT_EQ(s.at(5, 6) >> 24, 0u);

  // The inverting square cannot invert: a black frame, white inside it, clear within.
  IconImage square = cursorImage(32, {0, 0});
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (x == 0 || y == 0 || x == 15 || y == 15) square.xorColor[y * 32 + x] = 0xFFFFFF;
  // Grabbed and outside our window, the cursor set is still the one shown.
  ASSERT_TRUE(backend_->grabPointer(panel_));
  moveTo(800, 100);
  backend_->setCursor(&square);
  x11_->sync();
  ASSERT_TRUE(eventually([&] { return (s = shownCursor(peer_)).width == 32; }, limit));
  const unsigned long squareSerial = s.serial;
  EXPECT_EQ(s.xhot, 0);
  EXPECT_EQ(s.at(0, 0), 0xFF000000u);
  EXPECT_EQ(s.at(15, 7), 0xFF000000u);
  EXPECT_EQ(s.at(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(s.at(14, 7), 0xFFFFFFFFu);
  EXPECT_EQ(s.at(7, 7) >> 24, 0u);
  EXPECT_EQ(s.at(20, 20) >> 24, 0u);

  // An image changed in place is another cursor, though at the same
  // address; its first look again is the cursor made for it then.
  square.hotspot = {5, 6};
  backend_->setCursor(&square);
  x11_->sync();
  ASSERT_TRUE(eventually([&] { return (s = shownCursor(peer_)).xhot == 5; }, limit));
  EXPECT_EQ(s.yhot, 6);
  EXPECT_NE(s.serial, squareSerial);
  square.hotspot = {0, 0};
  backend_->setCursor(&square);
  x11_->sync();
  EXPECT_TRUE(eventually([&] { return (s = shownCursor(peer_)).serial == squareSerial; }, limit));

  backend_->ungrabPointer();
  moveTo(400, 350);
  backend_->setCursor(nullptr);
  x11_->sync();
  // Without a cursor of ours the window shows the desktop's own cursor, the
  // one over the bare root: whatever a theme draws it as, neither of ours
  // shows any more and the two are the same.
  ASSERT_TRUE(eventually(
      [&] {
        s = shownCursor(peer_);
        return s.width > 0 && s.serial != pipetteSerial && s.serial != squareSerial;
      },
      limit));
  EXPECT_EQ(s.width, desktop.width);
  EXPECT_EQ(s.height, desktop.height);
  EXPECT_EQ(s.xhot, desktop.xhot);
  EXPECT_EQ(s.yhot, desktop.yhot);
  EXPECT_EQ(s.argb, desktop.argb);
}

}  // namespace
}  // namespace tw::testing_x11
