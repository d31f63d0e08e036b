// The window manager's one context object: everything the layer's user
// part keeps between calls. It lives on the program's thread; tests read it
// only while that thread is idle.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "display/backend.h"
#include "user/dpi_scale.h"
#include "user/logical_screen.h"
#include "user/window.h"
#include "user/window_class.h"
#include "winapi.h"

namespace tw::user {

struct ClipboardState {
  bool open = false;
  HWND openedBy = nullptr;
  HWND owner = nullptr;
  bool changed = false;   // SetClipboardData or EmptyClipboard since OpenClipboard
  bool heldByOther = false;
  HGLOBAL text = nullptr;  // CF_TEXT
  HBITMAP bitmap = nullptr;  // CF_BITMAP
  HGLOBAL fetched = nullptr;  // another program's text, fetched for us
};

struct MenuTracker;  // menu_tracking.cpp

struct UserContext {
  // Classes by lower-case name.
  std::map<std::string, std::shared_ptr<WindowClass>> classes;
  ATOM nextAtom = 0xC000;

  // Top-level windows, the top of the z-order first.
  std::vector<HWND> topLevels;

  // The queue: posted messages, input already turned into messages, and
  // hardware events not yet looked at.
  std::deque<MSG> posted;
  std::deque<MSG> input;
  std::deque<display::Event> events;
  bool quitPending = false;
  int quitCode = 0;
  // A window was shown since the last presentation: its picture so far goes
  // to the desktop at the next look for input, together with its map.
  bool shownUnpresented = false;
  DWORD messageTime = 0;
  POINT messagePos{};

  // While a modal tracking loop (menu, caption drag, caption button) runs, it
  // sees the hardware events first; true means the event was used.
  std::function<bool(const display::Event&)> inputHook;
  // Tells the user that the screen cannot be read (the controls layer shows
  // a message box).
  std::function<void(const char*)> screenNotice;
  int menuLoops = 0;  // menus being tracked: accelerators are not applied
  MenuTracker* menu = nullptr;  // the menu being tracked, if any
  struct PushedButton {
    HWND hwnd = nullptr;
    int hit = HTNOWHERE;
  } pushedButton;  // the caption button held down

  // Input state.
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  HCURSOR cursor = nullptr;
  HCURSOR arrow = nullptr;  // the system's arrow, loaded once
  int cursorShowCount = 0;
  std::array<uint8_t, 256> keys{};  // 0x80 down, 0x01 toggled
  Point pointer;
  bool altAlone = false;  // Alt went down with no other key since
  struct Click {
    HWND hwnd = nullptr;
    UINT message = 0;
    DWORD time = 0;
    Point at;
  } lastClick;

  ClipboardState clipboard;
  int beeps = 0;

  // The display as DPI-unaware windows see it, and its monitors' scales.
  LogicalScreen logicalScreen;
  ScaleLayout scaleLayout;
  bool scaleLayoutRead = false;  // MessageBeep calls, for tests

  // The characters that key presses gave, for TranslateMessage.
  struct KeyChar {
    HWND hwnd = nullptr;
    WPARAM vk = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    uint32_t ch = 0;
  };
  std::deque<KeyChar> keyChars;
};

UserContext& ctx();

// The display in logical pixels (see logical_screen.h), or null when none
// can run. display::backend() is the same display in device pixels.
display::Backend* screen();

}  // namespace tw::user
