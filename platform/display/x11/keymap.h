// Keysyms to Win32 virtual keys, as a US keyboard layout names them.
#pragma once

#include <cstdint>

namespace tw::display::x11 {

// The virtual key for the keysym a key gives without modifiers (level 0);
// 0 when Win32 has none for it.
uint32_t virtualKeyForKeysym(unsigned long keysym);

// Keys whose keysym has a character but that give none through Win32's
// WM_CHAR (Delete is the one that matters).
bool keysymHasNoCharacter(unsigned long keysym);

// The keypad's keysyms, which follow Num Lock.
inline bool isKeypadKeysym(unsigned long keysym) { return keysym >= 0xFF80 && keysym <= 0xFFBD; }

// The code point of a keysym without libxkbcommon's tables: Latin-1, the
// keysyms that name a code point, and the keys that type a control
// character; 0 for the rest.
uint32_t basicCharacterOfKeysym(unsigned long keysym);

}  // namespace tw::display::x11
