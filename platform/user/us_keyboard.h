// The US keyboard layout: which character a key gives, and which key gives
// a character. The window manager uses it for key messages that carry no
// character of their own; the scenario driver to type like a user.
#pragma once

#include <cstdint>

namespace tw::user {

// The character of virtual key vk with or without Shift, or 0.
uint32_t usKeyCharacter(uint32_t vk, bool shift);

// The key (and whether Shift is needed) that types c; false when no key does.
bool usKeyForCharacter(char c, uint32_t* vk, bool* shift);

}  // namespace tw::user
