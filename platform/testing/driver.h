// The scenario driver: runs a program on the headless screen and plays a
// user at the hardware level. A test sets the desktop picture, starts the
// program's entry routine (or any main routine) on a thread of its own,
// moves the pointer, presses buttons and keys, and reads what a user would
// see or get: screen pixels, window texts, the focus, the capture, the
// cursor shown, the clipboard, live objects and the exit code.
//
// The program's thread runs only between a step and the idle that ends it:
// every step waits until the program blocks for input again (or ends), and
// the test reads state only then. A program that does not get idle within
// the timeout fails the step with std::runtime_error instead of hanging.
//
// Pixels are 0x00RRGGBB (red in the high byte), as surfaces hold them;
// toColorref turns one into a COLORREF.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "display/headless/headless_backend.h"
#include "gdi/surface.h"
#include "kernel/handles.h"
#include "winapi.h"

namespace tw::testing {

using display::Button;
using display::ModAlt;
using display::ModControl;
using display::ModShift;

inline COLORREF toColorref(uint32_t pixel) { return colorrefFromPixel(pixel); }

class Driver {
 public:
  // A fresh headless screen of the default size (1024x768, TINTWELL_SCREEN)
  // becomes the process's display.
  Driver();
  explicit Driver(Size screen);
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  display::headless::HeadlessBackend& backend() { return *backend_; }
  // How long a step may take before it fails (default 10 s).
  void setTimeout(int ms) { timeoutMs_ = ms; }

  // ---- The desktop ----
  void setScreenSize(int width, int height);
  void setDesktopSolid(uint32_t rgb);
  void setDesktopGradient(uint32_t from, uint32_t to, bool horizontal = true);
  void setDesktopPattern(const std::function<uint32_t(int x, int y)>& pixelAt);
  void setDesktopImage(const Surface& picture);

  // ---- The program ----
  // The program's entry routine, which ends with ExitProcess.
  void start(void (*entry)(void));
  // Any main routine: its result is the exit code unless it calls ExitProcess.
  void start(std::function<int()> main);
  // Waits until the program is idle or has ended; throws on timeout.
  void waitIdle();
  bool finished() const;
  unsigned exitCode() const { return exitCode_; }

  // ---- Playing a user (screen coordinates) ----
  void movePointer(int x, int y);
  void press(Button b = Button::Left);
  void release(Button b = Button::Left);
  void click(int x, int y, Button b = Button::Left);
  void doubleClick(int x, int y);
  // Press at `from`, move there in `steps` moves, release at `to`.
  void drag(Point from, Point to, int steps = 4);
  // A key with the character it gives (0: none), as the keyboard sends it.
  void keyDown(uint32_t vk, uint32_t ch = 0);
  void keyUp(uint32_t vk);
  // A key pressed and released with modifiers (ModShift, ModControl,
  // ModAlt) held around it; the character is the one a US keyboard gives.
  void key(uint32_t vk, uint32_t modifiers = 0);
  // Types each character of the UTF-8 text as a US keyboard does (Shift
  // where needed); one beyond ASCII comes as the character alone.
  void typeText(const std::string& text);

  // ---- What a user sees or gets (read while the program is idle) ----
  uint32_t screenPixel(int x, int y);
  bool screenshot(const std::string& path);
  HWND findWindow(const char* className, const char* title = nullptr);
  // Where the window and its client area are, in the program's logical
  // pixels (the same as the screen's at 100%).
  RECT windowRect(HWND hwnd);
  POINT clientOrigin(HWND hwnd);  // the client area's top-left on the screen
  // The screen pixel that shows client pixel (x, y) of the window, at any
  // display scale: the one to point at, and to read it from.
  POINT screenPointOf(HWND hwnd, int x, int y);
  std::string windowText(HWND hwnd);
  HWND focus();
  HWND capture();
  HWND activeWindow();
  HCURSOR cursor();   // the cursor last set, as the program sees it
  Point pointer();
  std::optional<std::string> clipboardText();  // what the desktop was offered
  std::optional<Surface> clipboardBitmap();
  size_t liveObjects(HandleKind kind);
  int beeps();

 private:
  void inject(display::Event e);

  display::headless::HeadlessBackend* backend_ = nullptr;
  std::thread program_;
  // Whether this driver's backend still exists, for the shutdown hook it
  // leaves with the process: a program that never ended leaves it behind.
  std::shared_ptr<std::atomic<bool>> backendAlive_ = std::make_shared<std::atomic<bool>>(true);
  bool started_ = false;
  std::atomic<bool> finished_{false};
  unsigned exitCode_ = 0;
  int timeoutMs_ = 10000;
};

}  // namespace tw::testing
