#include "display/x11/keyboard.h"

// xcb's XKB header names a member `explicit`, a keyword of C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/shared_library.h"
#include "display/x11/keymap.h"

namespace tw::display::x11 {

// The functions of libxkbcommon and libxkbcommon-x11 the keyboard calls.
struct XkbLibrary {
  XkbLibrary(std::initializer_list<const char*> core, std::initializer_list<const char*> x11) : lib(core), x11lib(x11) {
    ok = lib.ok() && x11lib.ok() && lib.bind(context_new, "xkb_context_new") &&
         lib.bind(context_unref, "xkb_context_unref") && lib.bind(keymap_unref, "xkb_keymap_unref") &&
         lib.bind(state_unref, "xkb_state_unref") && lib.bind(state_update_mask, "xkb_state_update_mask") &&
         lib.bind(state_key_get_one_sym, "xkb_state_key_get_one_sym") &&
         lib.bind(state_key_get_layout, "xkb_state_key_get_layout") &&
         lib.bind(keymap_key_get_syms_by_level, "xkb_keymap_key_get_syms_by_level") &&
         lib.bind(keysym_to_utf32, "xkb_keysym_to_utf32") &&
         lib.bind(compose_table_new_from_locale, "xkb_compose_table_new_from_locale") &&
         lib.bind(compose_table_unref, "xkb_compose_table_unref") &&
         lib.bind(compose_state_new, "xkb_compose_state_new") &&
         lib.bind(compose_state_unref, "xkb_compose_state_unref") &&
         lib.bind(compose_state_feed, "xkb_compose_state_feed") &&
         lib.bind(compose_state_reset, "xkb_compose_state_reset") &&
         lib.bind(compose_state_get_status, "xkb_compose_state_get_status") &&
         lib.bind(compose_state_get_one_sym, "xkb_compose_state_get_one_sym") &&
         lib.bind(compose_state_get_utf8, "xkb_compose_state_get_utf8") &&
         x11lib.bind(x11_get_core_keyboard_device_id, "xkb_x11_get_core_keyboard_device_id") &&
         x11lib.bind(x11_keymap_new_from_device, "xkb_x11_keymap_new_from_device") &&
         x11lib.bind(x11_state_new_from_device, "xkb_x11_state_new_from_device");
  }
  std::string error() const { return !lib.ok() || !lib.error().empty() ? lib.error() : x11lib.error(); }

  SharedLibrary lib, x11lib;
  bool ok = false;
  decltype(&xkb_context_new) context_new;
  decltype(&xkb_context_unref) context_unref;
  decltype(&xkb_keymap_unref) keymap_unref;
  decltype(&xkb_state_unref) state_unref;
  decltype(&xkb_state_update_mask) state_update_mask;
  decltype(&xkb_state_key_get_one_sym) state_key_get_one_sym;
  decltype(&xkb_state_key_get_layout) state_key_get_layout;
  decltype(&xkb_keymap_key_get_syms_by_level) keymap_key_get_syms_by_level;
  decltype(&xkb_keysym_to_utf32) keysym_to_utf32;
  decltype(&xkb_compose_table_new_from_locale) compose_table_new_from_locale;
  decltype(&xkb_compose_table_unref) compose_table_unref;
  decltype(&xkb_compose_state_new) compose_state_new;
  decltype(&xkb_compose_state_unref) compose_state_unref;
  decltype(&xkb_compose_state_feed) compose_state_feed;
  decltype(&xkb_compose_state_reset) compose_state_reset;
  decltype(&xkb_compose_state_get_status) compose_state_get_status;
  decltype(&xkb_compose_state_get_one_sym) compose_state_get_one_sym;
  decltype(&xkb_compose_state_get_utf8) compose_state_get_utf8;
  decltype(&xkb_x11_get_core_keyboard_device_id) x11_get_core_keyboard_device_id;
  decltype(&xkb_x11_keymap_new_from_device) x11_keymap_new_from_device;
  decltype(&xkb_x11_state_new_from_device) x11_state_new_from_device;
};

// The requests of libxcb-xkb the keyboard makes: opened with the rest, as
// libxkbcommon-x11 stands on it too, so that a start maps none of it.
struct XcbXkbLibrary {
  XcbXkbLibrary() : lib({"libxcb-xkb.so.1"}) {
    ok = lib.bind(id, "xcb_xkb_id") && lib.bind(use_extension, "xcb_xkb_use_extension") &&
         lib.bind(per_client_flags, "xcb_xkb_per_client_flags") &&
         lib.bind(select_events_aux, "xcb_xkb_select_events_aux");
  }
  SharedLibrary lib;
  bool ok = false;
  xcb_extension_t* id;
  decltype(&xcb_xkb_use_extension) use_extension;
  decltype(&xcb_xkb_per_client_flags) per_client_flags;
  decltype(&xcb_xkb_select_events_aux) select_events_aux;
};

namespace {

// Said once a process, however many connections it makes.
void sayOnce(const std::string& line) {
  static bool said = false;
  if (said) return;
  said = true;
  std::fprintf(stderr, "tintwell: %s: keys are read through the core keyboard mapping (no dead keys, no Compose)\n",
               line.c_str());
}

const char* localeName() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
    if (const char* v = std::getenv(name); v && *v) return v;
  return "C";
}

// The first code point of UTF-8 text, 0 if none.
uint32_t firstCodePoint(const char* s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  if (p[0] < 0x80) return p[0];
  const int extra = p[0] >= 0xF0 ? 3 : p[0] >= 0xE0 ? 2 : p[0] >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0;
  uint32_t cp = p[0] & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (p[i] & 0x3F);
  }
  return cp;
}

constexpr uint16_t kMapParts =
    XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
    XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
    XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
constexpr uint16_t kStateParts = XCB_XKB_STATE_PART_MODIFIER_BASE | XCB_XKB_STATE_PART_MODIFIER_LATCH |
                                 XCB_XKB_STATE_PART_MODIFIER_LOCK | XCB_XKB_STATE_PART_GROUP_BASE |
                                 XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;

}  // namespace

Keyboard::Keyboard(Connection& c, std::initializer_list<const char*> xkbcommon,
                   std::initializer_list<const char*> xkbcommonX11)
    : conn_(c) {
  xcb_connection_t* x = c.xcb();
  // XKB on our connection: key events then carry the group, and a held key
  // repeats as presses alone. libxcb's own question first, then ours: once
  // ours is answered in time, libxcb's is too, and its answer is taken
  // without a wait.
  xkb_ = std::make_unique<XcbXkbLibrary>();
  if (!xkb_->ok) xkb_.reset();
  const xcb_query_extension_reply_t* ext = nullptr;
  if (xkb_) {
    xcb_prefetch_extension_data(x, xkb_->id);
    const auto asked = c.await<xcb_query_extension_reply_t>(xcb_query_extension(x, 9, "XKEYBOARD"));
    if (asked && asked->present) ext = xcb_get_extension_data(x, xkb_->id);
  }
  const auto use = ext && ext->present ? c.await<xcb_xkb_use_extension_reply_t>(xkb_->use_extension(x, 1, 0))
                                       : nullptr;
  if (use && use->supported) {
    xkbEvent_ = ext->first_event;
    const auto flags = c.await<xcb_xkb_per_client_flags_reply_t>(
        xkb_->per_client_flags(x, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                               XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0));
    detectableRepeat_ = flags && (flags->value & XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT);
  }
  lib_ = std::make_unique<XkbLibrary>(xkbcommon, xkbcommonX11);
  if (!lib_->ok) {
    sayOnce("libxkbcommon is not available (" + lib_->error() + ")");
    lib_.reset();
  } else if (!xkbEvent_) {
    sayOnce(xkb_ ? "the X server has no XKB" : "libxcb-xkb is not available");
  } else if (!loadXkb()) {
    sayOnce("the X server's XKB keymap could not be read");
  }
  if (!state_) loadCoreMapping();
  if (xkbEvent_) {
    // The keymap's changes (setxkbmap, another keyboard) and its state's.
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.affectState = details.stateDetails = kStateParts;
    const uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                            (state_ ? XCB_XKB_EVENT_TYPE_STATE_NOTIFY : 0);
    xkb_->select_events_aux(x, XCB_XKB_ID_USE_CORE_KBD, events, 0, events, kMapParts, kMapParts, &details);
  }
}

Keyboard::~Keyboard() {
  unloadXkb();
  if (lib_ && context_) lib_->context_unref(context_);
}

bool Keyboard::loadXkb() {
  unloadXkb();
  if (!lib_) return false;
  if (!context_) context_ = lib_->context_new(XKB_CONTEXT_NO_FLAGS);
  if (!context_) return false;
  device_ = lib_->x11_get_core_keyboard_device_id(conn_.xcb());
  if (device_ < 0) return false;
  keymap_ = lib_->x11_keymap_new_from_device(context_, conn_.xcb(), device_, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keymap_) state_ = lib_->x11_state_new_from_device(keymap_, conn_.xcb(), device_);
  if (!state_) {
    unloadXkb();
    return false;
  }
  if (!composeTable_) composeTable_ = lib_->compose_table_new_from_locale(context_, localeName(), XKB_COMPOSE_COMPILE_NO_FLAGS);
  if (composeTable_ && !compose_) compose_ = lib_->compose_state_new(composeTable_, XKB_COMPOSE_STATE_NO_FLAGS);
  return true;
}

void Keyboard::unloadXkb() {
  if (!lib_) return;
  if (state_) lib_->state_unref(state_);
  if (keymap_) lib_->keymap_unref(keymap_);
  state_ = nullptr;
  keymap_ = nullptr;
  if (compose_) lib_->compose_state_unref(compose_);
  if (composeTable_) lib_->compose_table_unref(composeTable_);
  compose_ = nullptr;
  composeTable_ = nullptr;
}

void Keyboard::loadCoreMapping() {
  coreMap_.clear();
  keysymsPerCode_ = 0;
  const xcb_setup_t* s = conn_.setup();
  minCode_ = s->min_keycode;
  if (s->max_keycode < s->min_keycode) return;
  const uint8_t count = static_cast<uint8_t>(s->max_keycode - s->min_keycode + 1);
  const auto reply = conn_.await<xcb_get_keyboard_mapping_reply_t>(
      xcb_get_keyboard_mapping(conn_.xcb(), s->min_keycode, count));
  if (!reply || reply->keysyms_per_keycode == 0) return;
  // The keysyms the reply claims must be the ones it carries.
  const size_t claimed = static_cast<size_t>(reply->keysyms_per_keycode) * count;
  if (static_cast<size_t>(xcb_get_keyboard_mapping_keysyms_length(reply.get())) != claimed ||
      claimed > static_cast<size_t>(reply->length))
    return;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
  coreMap_.assign(syms, syms + claimed);
  keysymsPerCode_ = reply->keysyms_per_keycode;
}

bool Keyboard::handle(const xcb_generic_event_t& e) {
  if (eventType(e) == XCB_MAPPING_NOTIFY) {
    if (!state_ && reinterpret_cast<const xcb_mapping_notify_event_t&>(e).request == XCB_MAPPING_KEYBOARD)
      loadCoreMapping();
    return true;
  }
  if (!xkbEvent_ || eventType(e) != xkbEvent_) return false;
  const uint8_t kind = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(e).xkbType;
  if (kind == XCB_XKB_STATE_NOTIFY) {
    const auto& s = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(e);
    if (state_ && s.deviceID == device_)
      lib_->state_update_mask(state_, s.baseMods, s.latchedMods, s.lockedMods, static_cast<xkb_layout_index_t>(s.baseGroup),
                              static_cast<xkb_layout_index_t>(s.latchedGroup), s.lockedGroup);
  } else if (kind == XCB_XKB_NEW_KEYBOARD_NOTIFY || kind == XCB_XKB_MAP_NOTIFY) {
    // A new layout (setxkbmap) or another keyboard: read it again.
    if (state_ && !loadXkb()) sayOnce("the X server's new XKB keymap could not be read");
    if (!state_) loadCoreMapping();
  }
  return true;
}

Keyboard::Key Keyboard::translate(uint8_t keycode, uint16_t state, bool press) {
  return state_ ? translateXkb(keycode, press) : translateCore(keycode, state, press);
}

Keyboard::Key Keyboard::translateXkb(uint8_t keycode, bool press) {
  Key k;
  const xkb_keysym_t sym = lib_->state_key_get_one_sym(state_, keycode);
  // Virtual keys name the key in the current layout, not the shifted
  // symbol (the first layout's where this one's has none, as for letters
  // of other scripts); the keypad follows Num Lock as Win32's does.
  if (isKeypadKeysym(sym)) {
    k.vk = virtualKeyForKeysym(sym);
  } else {
    const xkb_layout_index_t layout = lib_->state_key_get_layout(state_, keycode);
    for (xkb_layout_index_t l : {layout, xkb_layout_index_t{0}}) {
      const xkb_keysym_t* base = nullptr;
      if (l != XKB_LAYOUT_INVALID && lib_->keymap_key_get_syms_by_level(keymap_, keycode, l, 0, &base) > 0)
        k.vk = virtualKeyForKeysym(base[0]);
      if (k.vk) break;
    }
  }
  if (!press) return k;
  // The character as if Control were not held: the layer makes the control
  // codes itself, as Win32's translation does.
  uint32_t ch = keysymHasNoCharacter(sym) ? 0 : lib_->keysym_to_utf32(sym);
  if (compose_ && lib_->compose_state_feed(compose_, sym) == XKB_COMPOSE_FEED_ACCEPTED) {
    switch (lib_->compose_state_get_status(compose_)) {
      case XKB_COMPOSE_COMPOSING:  // a dead key, or Compose: more to come
        ch = 0;
        k.composing = true;
        break;
      case XKB_COMPOSE_COMPOSED: {
        const xkb_keysym_t composed = lib_->compose_state_get_one_sym(compose_);
        ch = composed != XKB_KEY_NoSymbol ? lib_->keysym_to_utf32(composed) : 0;
        if (!ch) {
          char text[16] = "";
          lib_->compose_state_get_utf8(compose_, text, sizeof text);
          ch = firstCodePoint(text);
        }
        lib_->compose_state_reset(compose_);
        break;
      }
      case XKB_COMPOSE_CANCELLED:  // a sequence the table does not have
        ch = 0;
        k.composing = true;
        lib_->compose_state_reset(compose_);
        break;
      case XKB_COMPOSE_NOTHING:
        break;
    }
  }
  k.ch = ch;
  return k;
}

uint32_t Keyboard::coreKeysym(uint8_t keycode, int column) const {
  const int index = keycode - minCode_;
  if (index < 0 || column >= keysymsPerCode_) return 0;
  const size_t at = static_cast<size_t>(index) * keysymsPerCode_ + column;
  return at < coreMap_.size() ? coreMap_[at] : 0;
}

Keyboard::Key Keyboard::translateCore(uint8_t keycode, uint16_t state, bool press) {
  // The first group's two columns, as the core protocol reads them: a
  // letter alone in the first stands for its lower and upper case.
  uint32_t lower = coreKeysym(keycode, 0), upper = coreKeysym(keycode, 1);
  if (upper == 0) {
    upper = lower;
    if ((lower >= 'a' && lower <= 'z') || (lower >= 0xE0 && lower <= 0xFE && lower != 0xF7)) upper = lower - 0x20;
  }
  const bool letter = upper != lower;
  const bool shift = (state & XCB_MOD_MASK_SHIFT) != 0;
  const bool caps = (state & XCB_MOD_MASK_LOCK) != 0 && letter;
  const bool numLock = (state & XCB_MOD_MASK_2) != 0;
  uint32_t sym = (shift != caps) ? upper : lower;
  if (isKeypadKeysym(upper) && numLock) sym = shift ? lower : upper;
  Key k;
  k.vk = virtualKeyForKeysym(isKeypadKeysym(sym) ? sym : lower);
  if (press && !keysymHasNoCharacter(sym)) k.ch = basicCharacterOfKeysym(sym);
  return k;
}

}  // namespace tw::display::x11
