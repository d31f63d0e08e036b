// The headless backend: a virtual screen for tests. Its desktop picture is
// set by the test (solid, gradient, any pattern or image); the program's
// shown top-level windows are composed over it in z-order (topmost windows
// above the rest, popups above all). Input comes from events the test
// injects at the hardware level; the program's thread drains them.
//
// Threads: the Backend calls come from the program's thread. The test-facing
// calls below may come from any thread; a test reads state only while the
// program is idle (waitIdle), which orders the program's writes before the
// reads.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "display/backend.h"
#include "display/headless/event_queue.h"
#include "display/headless/virtual_screen.h"

namespace tw::display::headless {

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(Size screen = defaultScreenSize());

  // 1024x768, or TINTWELL_SCREEN=WxH. (On X11 the same variable names the
  // route to the screen; see display/screen/screen_source.h.)
  static Size defaultScreenSize();
  // The display scale of each monitor in percent, left to right, from
  // TINTWELL_DPI_SCALE ("150", or "100,150" for two monitors side by side,
  // each of the screen size above); one monitor at 100% without it. A value
  // out of 100 to 500, or more than kMaxMonitors of them, is ignored with a
  // message on stderr.
  static std::vector<int> defaultScales();
  static constexpr int kMaxMonitors = 4;

  // ---- Backend ----
  const char* name() const override { return "headless"; }
  Size screenSize() override;
  bool readScreen(const Rect& r, uint32_t* dst) override;
  std::vector<Monitor> monitors() override;
  WindowId createWindow(const WindowSpec& desc) override;
  void destroyWindow(WindowId w) override;
  void showWindow(WindowId w, bool visible) override;
  void moveWindow(WindowId w, const Rect& frame) override;
  void setTitle(WindowId w, const std::string& title) override;
  void raiseWindow(WindowId w) override;
  void minimizeWindow(WindowId w) override;
  void focusWindow(WindowId w) override;
  void present(WindowId w, const Surface& surface, const Rect& dirty) override;
  bool beginSystemMove(WindowId w, Point p) override;
  bool waitEvent(Event& out, int timeoutMs) override;
  void wake() override;
  Point pointerPosition() override;
  void warpPointer(Point p) override;
  void setCursor(const IconImage* cursor) override;
  bool grabPointer(WindowId w) override;
  void ungrabPointer() override;
  void offerClipboard(const ClipboardOffer& offer) override;
  bool fetchClipboardText(std::string& out) override;
  void shutdown() override;

  // ---- The screen, for tests ----
  // Changing the size reports ScreenChanged to the program; the screen is
  // then one monitor at the primary's scale.
  void setScreenSize(Size size);
  // Monitors side by side or stacked, the primary first at (0,0); the
  // screen becomes the rectangle that holds them all (ScreenChanged).
  void setMonitors(const std::vector<Monitor>& monitors);
  void setDesktopSolid(uint32_t rgb);  // 0x00RRGGBB
  // A linear blend from `from` to `to` across the screen, left to right
  // (horizontal) or top to bottom.
  void setDesktopGradient(uint32_t from, uint32_t to, bool horizontal = true);
  void setDesktopPattern(const std::function<uint32_t(int x, int y)>& pixelAt);
  void setDesktopImage(const Surface& picture);  // top-left aligned, black beyond
  // As a desktop that lets no program read the screen: every read fails,
  // and ScreenUnreadable is reported (at once: call it before the program
  // starts, as a real backend finds out when it starts).
  void setScreenUnreadable();
  // As a source still waiting for the desktop to give pixels: reads fail,
  // and nothing is told. Ending the wait reports ScreenUpdated, as the
  // pixels' arrival does.
  void setScreenPending(bool pending);
  // As a screen source reports a newer frame of the screen (ScreenUpdated).
  void reportNewFrame();
  uint32_t screenPixel(int x, int y);            // 0x00RRGGBB; black off the screen
  Surface screenImage();                         // the whole screen as composed
  bool screenshot(const std::string& path);      // PNG; false when it cannot be written

  // ---- Input, for tests ----
  // Queues an event as the hardware would deliver it: the pointer position,
  // the window under it (or the grabbing one), the modifiers held and the
  // time are filled in from the backend's state, which the event updates.
  void inject(Event e);
  void movePointer(Point p);
  void pressButton(Button b);
  void releaseButton(Button b);
  void pressKey(uint32_t vk, uint32_t ch, bool repeat = false);
  void releaseKey(uint32_t vk);
  // The desktop's own actions on a window.
  void requestClose(WindowId w);
  void restore(WindowId w);
  // Another client takes the pointer grab.
  void stealGrab();
  // Make grabPointer fail, as when another client holds the pointer.
  void refuseGrabs(bool refuse);
  // Event times from `now` instead of the real clock since the backend was
  // made (empty: the real clock again), so that replayed input is timed
  // the same on every run.
  void setClock(std::function<uint32_t()> now);
  // Another program takes the desktop clipboard with this text (nullopt:
  // the clipboard is empty and nobody owns it).
  void setForeignClipboard(std::optional<std::string> text);

  // ---- The idle handshake ----
  // True once the program's thread waits for input with nothing queued (or
  // has ended); false when timeoutMs passed first.
  bool waitIdle(int timeoutMs);
  void setProgramEnded(bool ended);
  // The test is done with a program that has not finished: its thread's
  // next wait for input throws ProgramAbandoned.
  void abandonProgram();

  // ---- State, for tests ----
  std::vector<WindowInfo> windows();  // bottom to top
  std::optional<WindowInfo> window(WindowId w);
  WindowId windowAt(Point p);
  WindowId focusedWindow();
  WindowId grabWindow();
  Point pointer();
  std::optional<IconImage> cursorImage();  // nullopt: the desktop's arrow
  std::optional<ClipboardOffer> clipboardOffer();  // what we offered last, if we own it
  int clipboardOfferCount();
  bool wasShutDown();
  std::set<uint32_t> keysDown();

 private:
  uint32_t modifiersLocked() const;
  uint32_t nowMs() const;

  std::mutex mutex_;  // everything below; the queue has its own
  VirtualScreen screen_;
  std::vector<Monitor> monitors_;
  EventQueue queue_;
  Point pointer_;
  std::set<Button> buttons_;
  std::set<uint32_t> keys_;
  WindowId grab_ = 0;
  bool refuseGrabs_ = false;
  bool unreadable_ = false;
  bool pending_ = false;  // setScreenPending
  WindowId focus_ = 0;
  std::optional<IconImage> cursor_;
  std::optional<ClipboardOffer> offer_;
  int offers_ = 0;
  std::optional<std::string> foreignText_;
  bool shutDown_ = false;
  uint64_t startMs_ = 0;
  std::function<uint32_t()> clock_;
};

std::unique_ptr<Backend> create();

// The process's backend when it is the headless one, else null.
HeadlessBackend* current();

}  // namespace tw::display::headless
