// The keyboard as the user set it up: the layout and its groups, dead keys
// and the Compose key, through libxkbcommon (opened at run time, with its
// X11 part, which reads the server's XKB keymap, and libxcb-xkb) and xkb_compose on the
// locale's compose table. Without libxkbcommon, or where the server's XKB
// keymap cannot be read, keys go through the core keyboard mapping (no dead
// keys, no Compose), which is said once on stderr.
//
// Made at the first key rather than at start: a start maps none of the
// libraries and reads no keymap, and the first key costs a few
// milliseconds more once.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "display/x11/connection.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct xkb_compose_table;
struct xkb_compose_state;

namespace tw::display::x11 {

struct XkbLibrary;
struct XcbXkbLibrary;

class Keyboard {
 public:
  // The sonames to open, first found wins (tests name missing ones).
  explicit Keyboard(Connection& c, std::initializer_list<const char*> xkbcommon = {"libxkbcommon.so.0"},
                    std::initializer_list<const char*> xkbcommonX11 = {"libxkbcommon-x11.so.0"});
  ~Keyboard();
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  struct Key {
    uint32_t vk = 0;  // the Win32 virtual key of the key in the current layout
    uint32_t ch = 0;  // the code point a press types, 0 if none (a dead key)
    // The press went into a compose sequence (a dead key, Compose and the
    // keys after it, or the key that broke a sequence): as an input method
    // takes such keys, it is no key press of the program's.
    bool composing = false;
  };
  // state: the key event's modifier and group state.
  Key translate(uint8_t keycode, uint16_t state, bool press);
  // The server's notices of a changed keyboard (XKB's, and the core
  // MappingNotify); true when e was one of them.
  bool handle(const xcb_generic_event_t& e);
  // Whether the server reports a held key's repeats as presses alone.
  bool detectableRepeat() const { return detectableRepeat_; }
  // Whether keys go through libxkbcommon (false: the core mapping).
  bool usesXkb() const { return state_ != nullptr; }

 private:
  bool loadXkb();
  void unloadXkb();
  void loadCoreMapping();
  Key translateXkb(uint8_t keycode, bool press);
  Key translateCore(uint8_t keycode, uint16_t state, bool press);
  uint32_t coreKeysym(uint8_t keycode, int column) const;

  Connection& conn_;
  std::unique_ptr<XcbXkbLibrary> xkb_;
  std::unique_ptr<XkbLibrary> lib_;
  ::xkb_context* context_ = nullptr;
  ::xkb_keymap* keymap_ = nullptr;
  ::xkb_state* state_ = nullptr;
  ::xkb_compose_table* composeTable_ = nullptr;
  ::xkb_compose_state* compose_ = nullptr;
  int32_t device_ = -1;
  uint8_t xkbEvent_ = 0;  // XKB's event code, 0 without the extension
  bool detectableRepeat_ = false;
  // The core mapping: keysymsPerCode_ keysyms for each code from minCode_.
  std::vector<uint32_t> coreMap_;
  int keysymsPerCode_ = 0;
  int minCode_ = 0;
};

}  // namespace tw::display::x11
