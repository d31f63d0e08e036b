// What the window manager's files share among themselves.
#pragma once

#include <functional>

#include "user/user_context.h"
#include "user/window.h"

namespace tw::user {

// ---- The tree and geometry (window_tree.cpp, geometry.cpp) ----
Window* topLevelOf(Window* w);
// WS_EX_TOPMOST, or owned (at any depth) by a window that is.
bool inTopmostLayer(Window* w);
HWND topLevelOf(HWND hwnd);
bool isDescendant(HWND ancestor, HWND hwnd);  // hwnd itself counts
// The window's outer top-left in its top-level's surface.
Point surfaceOffset(Window* w);
Point windowOriginOnScreen(Window* w);
Point clientOriginOnScreen(Window* w);
Rect screenRect(Window* w);
// Shown, and every ancestor shown: the window can be seen.
bool reallyVisible(Window* w);
// Puts a top-level window on top of its layer of the z-order: topmost ones
// above the rest.
void linkTopLevel(Window* w);
// Places w in the tree's z-order and the backend's stacking.
void raiseTopLevel(Window* w);
// The window's frame and client area after a change of style, size or menu.
void recalcClient(Window* w);
// A window rectangle as the window manager keeps it: sizes from 0 to 32767
// as Windows keeps them, and positions in the same signed 16-bit range, so
// that no edge overflows.
Rect windowRectFrom(int x, int y, int width, int height);
// A top-level window's size no larger than the maximum tracking size its
// WM_GETMINMAXINFO answers (the screen and its frame, unless it says more).
Size trackingLimited(HWND hwnd, Size size);
// Moves and/or resizes, sending the messages Windows sends.
void setWindowRect(Window* w, const Rect& rect, bool repaint);
// The shown top-level window under a screen point, the deepest enabled
// visible child of it there, or null.
HWND windowFromScreenPoint(Point p);

// ---- Messages (message_queue.cpp) ----
LRESULT send(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
// Calls a window procedure; around WM_PAINT notes whether the paint read
// the screen (Window::showsScreen).
LRESULT callProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The next message for the filter; stop() (if given) ends the wait with
// false. PM_REMOVE / PM_NOREMOVE as PeekMessageA; block waits for one.
bool nextMessage(MSG* out, HWND filter, UINT min, UINT max, UINT remove, bool block,
                 const std::function<bool()>& stop = {});
// Runs a modal tracking loop: events go to hook first; paint and posted
// messages are dispatched as usual, until done() or WM_QUIT (which is
// posted again for the outer loop).
void runModalLoop(const std::function<bool(const display::Event&)>& hook,
                  const std::function<bool()>& done);
void presentAll();
// Presents what the shown windows drew over area (screen pixels) and have
// not presented yet, for a read of the screen there.
void presentOver(const Rect& area);
// The display in the calling thread's pixels (device pixels for an aware
// thread, else screen()'s logical ones), and its size (GetDeviceCaps).
display::Backend* screenForThread();
Size screenSizeForThread();
void discardMessagesFor(HWND hwnd);

// ---- Input (input.cpp) ----
// Turns one hardware event into messages (queued in ctx().input) or actions.
void processEvent(const display::Event& e);
uint32_t keyCharFor(const MSG& msg, bool* found);
// Keeps the key and button state (GetKeyState) for an event a tracking loop
// used up without messages.
void noteInputState(const display::Event& e);

// ---- Focus and activation (focus.cpp) ----
void activate(HWND hwnd, bool byClick);
void activateNextAfter(HWND leaving);
void focusLeavesTree(HWND root);

// ---- Capture (capture.cpp) ----
void captureLeavesTree(HWND root);
void grabLost();

// ---- Painting (painting.cpp) ----
// Which children an invalidation reaches: those a parent without
// WS_CLIPCHILDREN draws over (Auto), all of them, or none.
enum class Children { Auto, All, None };
void invalidateClient(Window* w, const Region* clientRegion, bool erase, Children children);
void invalidateFrame(Window* w);
// Repaints what is pending now: the frame, then WM_PAINT (erasing first if
// asked), children too when `children`.
void updateNow(Window* w, Children children);
// A newer frame of the screen arrived: invalidates the windows that show it.
void repaintScreenViews();
bool needsPaint(Window* w);
// Draws pending frames and erases pending backgrounds now, children too;
// the update regions stay for WM_PAINT (a window being shown does this).
void eraseTreeNow(Window* w);
// The next window (pre-order, top-level windows by z-order) with an update
// region or an internal paint, or null.
HWND findWindowToPaint(HWND filter);
void paintFrameNow(Window* w);
void markChanged(Window* top, const Rect& surfaceRect);
// The parent's area that a child covered must be redrawn (it hid, moved or
// went away).
void exposeParentArea(Window* child, const Rect& rectInParent);

// ---- Frame (frame.cpp) ----
LRESULT frameHitTest(Window* w, Point screenPoint);
void drawFrame(HWND hwnd);

// ---- Menus (menu.cpp, menu_tracking.cpp) ----
void destroyMenuTree(HMENU menu);
// The menu bar loop; begun by a click on item `item` (or -1), by the keyboard
// (keyboard true, with `mnemonic` when Alt+letter), or the system menu.
void trackMenuBar(HWND hwnd, int item, bool keyboard, uint32_t mnemonic);
void trackSystemMenu(HWND hwnd, bool keyboard);
// The menu bar item under a screen point, or -1.
int menuBarItemAt(Window* w, Point screenPoint);
void drawMenuBar(HWND hwnd, HDC windowDC, int hilite);

// ---- Caption tracking (caption.cpp) ----
void trackCaptionDrag(HWND hwnd, Point start);
void trackCaptionButton(HWND hwnd, int hit);
int pushedCaptionButton(HWND hwnd);

// ---- Cursor (cursor.cpp) ----
HCURSOR arrowCursor();

// ---- Packing of mouse coordinates (16-bit two's complement each) ----
inline LPARAM pointParam(int x, int y) {
  return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y))));
}

}  // namespace tw::user
