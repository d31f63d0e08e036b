// Keysyms to Win32 virtual keys, as a US keyboard layout names them.
#pragma once

#include <cstdint>

namespace tw::display::x11 {

// The virtual key for the keysym a key gives without modifiers (level 0);
// 0 when Win32 has none for it.
uint32_t virtualKeyForKeysym(unsigned long keysym);

// Keys that give a character through XLookupString but none through Win32's
// WM_CHAR (Delete is the one that matters).
bool keysymHasNoCharacter(unsigned long keysym);

}  // namespace tw::display::x11
