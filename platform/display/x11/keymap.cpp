#include "display/x11/keymap.h"

#include <xkbcommon/xkbcommon-keysyms.h>

namespace tw::display::x11 {

namespace {

struct KeyPair {
  unsigned long keysym;
  uint32_t vk;
};

// Virtual keys are spelled as numbers: this folder cannot see winapi.h.
constexpr KeyPair kKeys[] = {
    {XKB_KEY_BackSpace, 0x08}, {XKB_KEY_Tab, 0x09}, {XKB_KEY_ISO_Left_Tab, 0x09}, {XKB_KEY_Return, 0x0D},
    {XKB_KEY_KP_Enter, 0x0D}, {XKB_KEY_Shift_L, 0x10}, {XKB_KEY_Shift_R, 0x10}, {XKB_KEY_Control_L, 0x11},
    {XKB_KEY_Control_R, 0x11}, {XKB_KEY_Alt_L, 0x12}, {XKB_KEY_Alt_R, 0x12}, {XKB_KEY_Meta_L, 0x12},
    {XKB_KEY_Meta_R, 0x12}, {XKB_KEY_Pause, 0x13}, {XKB_KEY_Caps_Lock, 0x14}, {XKB_KEY_Escape, 0x1B},
    {XKB_KEY_space, 0x20}, {XKB_KEY_Prior, 0x21}, {XKB_KEY_Next, 0x22}, {XKB_KEY_End, 0x23}, {XKB_KEY_Home, 0x24},
    {XKB_KEY_Left, 0x25}, {XKB_KEY_Up, 0x26}, {XKB_KEY_Right, 0x27}, {XKB_KEY_Down, 0x28}, {XKB_KEY_Print, 0x2C},
    {XKB_KEY_Insert, 0x2D}, {XKB_KEY_Delete, 0x2E}, {XKB_KEY_Super_L, 0x5B}, {XKB_KEY_Super_R, 0x5C},
    {XKB_KEY_Menu, 0x5D}, {XKB_KEY_KP_Multiply, 0x6A}, {XKB_KEY_KP_Add, 0x6B}, {XKB_KEY_KP_Separator, 0x6C},
    {XKB_KEY_KP_Subtract, 0x6D}, {XKB_KEY_KP_Decimal, 0x6E}, {XKB_KEY_KP_Divide, 0x6F}, {XKB_KEY_Num_Lock, 0x90},
    {XKB_KEY_Scroll_Lock, 0x91},
    // The keypad without Num Lock gives the navigation keys.
    {XKB_KEY_KP_Prior, 0x21}, {XKB_KEY_KP_Next, 0x22}, {XKB_KEY_KP_End, 0x23}, {XKB_KEY_KP_Home, 0x24},
    {XKB_KEY_KP_Left, 0x25}, {XKB_KEY_KP_Up, 0x26}, {XKB_KEY_KP_Right, 0x27}, {XKB_KEY_KP_Down, 0x28},
    {XKB_KEY_KP_Insert, 0x2D}, {XKB_KEY_KP_Delete, 0x2E}, {XKB_KEY_KP_Begin, 0x0C},
    // OEM punctuation of the US layout.
    {XKB_KEY_semicolon, 0xBA}, {XKB_KEY_equal, 0xBB}, {XKB_KEY_comma, 0xBC}, {XKB_KEY_minus, 0xBD},
    {XKB_KEY_period, 0xBE}, {XKB_KEY_slash, 0xBF}, {XKB_KEY_grave, 0xC0}, {XKB_KEY_bracketleft, 0xDB},
    {XKB_KEY_backslash, 0xDC}, {XKB_KEY_bracketright, 0xDD}, {XKB_KEY_apostrophe, 0xDE}, {XKB_KEY_less, 0xE2},
};

}  // namespace

uint32_t virtualKeyForKeysym(unsigned long keysym) {
  if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z) return static_cast<uint32_t>('A' + (keysym - XKB_KEY_a));
  if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z) return static_cast<uint32_t>(keysym);
  if (keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9) return static_cast<uint32_t>(keysym);
  if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F24) return static_cast<uint32_t>(0x70 + (keysym - XKB_KEY_F1));
  if (keysym >= XKB_KEY_KP_0 && keysym <= XKB_KEY_KP_9) return static_cast<uint32_t>(0x60 + (keysym - XKB_KEY_KP_0));
  for (const KeyPair& k : kKeys)
    if (k.keysym == keysym) return k.vk;
  return 0;
}

uint32_t basicCharacterOfKeysym(unsigned long keysym) {
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) return static_cast<uint32_t>(keysym);
  if (keysym >= 0x01000100 && keysym <= 0x0110FFFF) return static_cast<uint32_t>(keysym & 0xFFFFFF);
  if (keysym >= XKB_KEY_KP_0 && keysym <= XKB_KEY_KP_9) return static_cast<uint32_t>('0' + (keysym - XKB_KEY_KP_0));
  switch (keysym) {
    case XKB_KEY_BackSpace: return 0x08;
    case XKB_KEY_Tab: return 0x09;
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter: return 0x0D;
    case XKB_KEY_Escape: return 0x1B;
    case XKB_KEY_KP_Space: return ' ';
    case XKB_KEY_KP_Multiply: return '*';
    case XKB_KEY_KP_Add: return '+';
    case XKB_KEY_KP_Subtract: return '-';
    case XKB_KEY_KP_Decimal: return '.';
    case XKB_KEY_KP_Divide: return '/';
    default: return 0;
  }
}

bool keysymHasNoCharacter(unsigned long keysym) {
  return keysym == XKB_KEY_Delete || keysym == XKB_KEY_KP_Delete;
}

}  // namespace tw::display::x11
