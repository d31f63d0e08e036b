// A test's X server, the backend under test on it, and a second connection
// of the test's own (another client of the desktop, or the user's hands
// through XTEST).
#pragma once

#include <memory>
#include <vector>

// GoogleTest and the backend's interface come before Xlib's macros (the
// tests' own clients use Xlib); after them, event types are spelled through
// ev.
#include "gtest/gtest.h"
#include "xvfb.h"
#include "display/x11/x11_backend.h"
#include "display/x11/x11_display.h"

namespace tw::testing_x11::ev {
using display::EventType;
inline constexpr EventType pointerMove = EventType::PointerMove;
inline constexpr EventType buttonPress = EventType::ButtonPress;
inline constexpr EventType buttonRelease = EventType::ButtonRelease;
inline constexpr EventType keyPress = EventType::KeyPress;
inline constexpr EventType keyRelease = EventType::KeyRelease;
inline constexpr EventType closeRequest = EventType::CloseRequest;
inline constexpr EventType expose = EventType::Expose;
inline constexpr EventType focusIn = EventType::FocusIn;
inline constexpr EventType focusOut = EventType::FocusOut;
inline constexpr EventType grabLost = EventType::GrabLost;
inline constexpr EventType windowMoved = EventType::WindowMoved;
inline constexpr EventType minimized = EventType::Minimized;
inline constexpr EventType restored = EventType::Restored;
inline constexpr EventType screenChanged = EventType::ScreenChanged;
inline constexpr display::Button noButton = display::Button::None;
}  // namespace tw::testing_x11::ev

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#define SKIP_WITHOUT_XVFB(server)                          \
  do {                                                     \
    if (!tw::testing_x11::Xvfb::installed())               \
      GTEST_SKIP() << "Xvfb is not installed";             \
    ASSERT_TRUE((server).ok()) << "Xvfb did not start";    \
  } while (0)

namespace tw::testing_x11 {

using display::Backend;
using display::Event;
using display::WindowId;
using display::WindowRole;
using display::WindowSpec;

class X11Test : public ::testing::Test {
 protected:
  explicit X11Test(const std::string& screen = "1024x768x24", const std::vector<std::string>& serverOptions = {})
      : server_(screen, serverOptions) {}

  void SetUp() override {
    SKIP_WITHOUT_XVFB(server_);
    backend_ = display::x11::create();
    ASSERT_TRUE(backend_);
    x11_ = static_cast<display::x11::X11Display*>(backend_.get());
    peer_ = XOpenDisplay(server_.name().c_str());
    ASSERT_TRUE(peer_);
  }
  void TearDown() override {
    backend_.reset();
    if (peer_) XCloseDisplay(peer_);
  }

  // The main window as the program makes it.
  WindowSpec panelSpec(Rect frame = Rect::fromSize(300, 300, 196, 150)) const {
    WindowSpec s;
    s.frame = frame;
    s.title = "Tintwell";
    s.className = "TINTW";
    s.topmost = true;
    return s;
  }
  // The About box as the program makes it, owned by the panel.
  WindowSpec aboutSpec(WindowId panel, Rect frame) const {
    WindowSpec s;
    s.frame = frame;
    s.title = "About";
    s.role = WindowRole::Dialog;
    s.owner = panel;
    return s;
  }
  // Creates, shows and waits until the window is viewable.
  WindowId showWindow(const WindowSpec& desc);
  // The panel shown and painted all in one colour (the fixture keeps the
  // surface, which the backend may paint from for as long as the window lives).
  WindowId showPanelOf(uint32_t colour);
  // Another client's window of one colour, mapped on top and synced.
  ::Window peerWindow(Rect r, uint32_t colour, bool overrideRedirect = false);
  ::Window xid(WindowId w) const { return x11_->xidOf(w); }

  // Runs the backend's loop until an event that pred accepts arrives.
  bool nextEvent(const std::function<bool(const Event&)>& pred, Event* out = nullptr,
                 std::chrono::milliseconds limit = std::chrono::seconds(3));
  // Runs the backend's loop for a while, for answers to other clients.
  void pump(std::chrono::milliseconds time);

  // The root's pixels as the test's own connection reads them.
  std::vector<uint32_t> peerRead(Rect r);
  Surface solid(Size size, uint32_t colour) const { return Surface(size.width, size.height, colour); }

  Xvfb server_;
  std::vector<std::unique_ptr<Surface>> panelSurfaces_;  // outlives backend_
  std::unique_ptr<Backend> backend_;
  display::x11::X11Display* x11_ = nullptr;
  Display* peer_ = nullptr;
};

}  // namespace tw::testing_x11
