// The display backend: the one interface through which the layer reaches a
// screen. The core (gdi, user) owns every pixel; a backend only shows the
// top-level windows' surfaces, reads the screen, and turns the desktop's
// input into hardware events. Nothing above display/ knows which backend
// runs. Backends: headless/ (a virtual screen for tests) and x11/.
//
// All calls come from the program's thread, except wake(), which any thread
// may call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gdi/geometry.h"
#include "gdi/icon_image.h"
#include "gdi/surface.h"

namespace tw::display {

// A backend's name for one of our top-level windows; 0 is none.
using WindowId = uint32_t;

enum class WindowRole {
  Normal,  // the program's main window
  Dialog,  // modal dialogs and message boxes: transient for their owner
  Popup,   // menus and other short-lived popups: no window-manager handling
};

struct WindowSpec {
  Rect frame;             // outer rectangle in screen coordinates
  std::string title;      // UTF-8, the layer's ANSI code page
  std::string className;  // UTF-8 too; becomes WM_CLASS and the like
  WindowRole role = WindowRole::Normal;
  WindowId owner = 0;     // dialogs: the window they belong to
  bool topmost = false;
  const IconImage* icon = nullptr;  // may be null; copied by the backend
};

// Key modifiers held at the time of an event.
enum Modifier : uint32_t {
  ModShift = 1,
  ModControl = 2,
  ModAlt = 4,
};

enum class EventType {
  PointerMove,     // x, y
  ButtonPress,     // x, y, button
  ButtonRelease,   // x, y, button
  KeyPress,        // vk, ch, repeat
  KeyRelease,      // vk
  CloseRequest,    // window: the desktop asks the window to close (WM_CLOSE)
  Expose,          // window, rect (window coordinates): show it again
  FocusIn,         // window: the desktop gave our window the keyboard
  FocusOut,        // window
  GrabLost,        // our pointer grab was taken by another client
  WindowMoved,     // window, rect: the desktop moved it (a window manager drag)
  Minimized,       // window
  Restored,        // window
  ScreenChanged,   // the screen's size changed
  ScreenUpdated,   // a newer frame of the screen arrived: repaint what shows it
  ScreenUnreadable,  // no route reads the screen here: tell the user, once
  ScreenNotice,    // text: what the user should know about reading the screen
};

enum class Button { None = 0, Left = 1, Middle = 2, Right = 3 };

struct Event {
  EventType type = EventType::PointerMove;
  WindowId window = 0;
  int x = 0, y = 0;           // pointer position in screen coordinates
  Button button = Button::None;
  uint32_t vk = 0;            // Win32 virtual-key code of a key event
  uint32_t ch = 0;            // the Unicode code point the key gives, 0 if none
  uint32_t modifiers = 0;     // Modifier bits
  bool repeat = false;        // an auto-repeated key press
  uint32_t time = 0;          // milliseconds, the desktop's clock
  Rect rect;
  std::string text;           // ScreenNotice
};

// One monitor of the desktop: its place in screen pixels (the device's own,
// which screen reads use) and the display scale its user chose, in percent
// (100, 125, 150, 200, ...). The first is the primary one, at (0,0).
struct Monitor {
  Rect rect;
  int scale = 100;
  friend bool operator==(const Monitor&, const Monitor&) = default;
};

// What the clipboard holds, in the forms the desktop's programs read.
struct ClipboardOffer {
  bool hasText = false;
  std::string text;       // CF_TEXT: single-byte text, no terminator
  bool hasImage = false;
  Surface image;          // CF_BITMAP
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* name() const = 0;

  // The screen.
  virtual Size screenSize() = 0;
  // Reads r (screen coordinates) into dst, r.width() * r.height() pixels,
  // rows top-down. Whatever lies off the screen reads black (0). False when
  // the desktop gives no pixels (dst unchanged): on a desktop that lets no
  // program read the screen, every read fails.
  virtual bool readScreen(const Rect& r, uint32_t* dst) = 0;
  // The monitors, the primary first; the whole screen at 100% unless the
  // backend knows better. Every other coordinate of this interface is in
  // the same screen pixels: the layer scales for programs that are not
  // aware of the display scale.
  virtual std::vector<Monitor> monitors() {
    Size s = screenSize();
    return {{Rect::fromSize(0, 0, s.width, s.height), 100}};
  }

  // Windows.
  virtual WindowId createWindow(const WindowSpec& desc) = 0;
  virtual void destroyWindow(WindowId w) = 0;
  virtual void showWindow(WindowId w, bool visible) = 0;
  virtual void moveWindow(WindowId w, const Rect& frame) = 0;
  virtual void setTitle(WindowId w, const std::string& title) = 0;
  // Brings w to the top of its layer (topmost windows stay above the rest).
  virtual void raiseWindow(WindowId w) = 0;
  virtual void minimizeWindow(WindowId w) = 0;
  virtual void focusWindow(WindowId w) = 0;
  // Shows the part `dirty` (window coordinates) of the window's surface,
  // which has the window's outer size. The backend may show it from the
  // surface itself later (batched, or again for an exposure): the surface
  // stays alive until the window is destroyed or presented from another.
  virtual void present(WindowId w, const Surface& surface, const Rect& dirty) = 0;
  // A caption drag begun at screen point p with the left button down. True
  // when the desktop moves the window itself (it reports WindowMoved); false
  // when the layer must move it on each pointer move.
  virtual bool beginSystemMove(WindowId w, Point p) = 0;

  // Events.
  // Waits for the next event, at most timeoutMs milliseconds (-1: no limit).
  // False when the time ran out or wake() was called.
  virtual bool waitEvent(Event& out, int timeoutMs) = 0;
  // Makes a waiting waitEvent return. Safe from any thread.
  virtual void wake() = 0;

  // The pointer.
  virtual Point pointerPosition() = 0;
  virtual void warpPointer(Point p) = 0;
  // Shows the cursor over our windows; null for the desktop's arrow.
  virtual void setCursor(const IconImage* cursor) = 0;
  // While the layer holds a mouse capture: every pointer event comes to us,
  // wherever the pointer is. False when the desktop refused.
  virtual bool grabPointer(WindowId w) = 0;
  virtual void ungrabPointer() = 0;

  // The clipboard, as other programs see it.
  // Takes ownership of the desktop's clipboard with these contents.
  virtual void offerClipboard(const ClipboardOffer& offer) = 0;
  // Text another program owns on the clipboard, for paste. False if none.
  virtual bool fetchClipboardText(std::string& out) = 0;

  // The program is about to end: hand the clipboard to a manager, flush.
  virtual void shutdown() = 0;
};

// What the user is told once, on ScreenUnreadable.
const char* unreadableScreenNotice();

// The backend of this process, chosen on first use: TINTWELL_DISPLAY=headless
// or x11; without it, x11 when DISPLAY is set. Null when none can run (no
// display): the reason has then been written to stderr.
Backend* backend();

// For tests: replace the process's backend (takes ownership).
void setBackend(std::unique_ptr<Backend> b);

}  // namespace tw::display
