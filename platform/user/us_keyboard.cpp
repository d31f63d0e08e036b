#include "user/us_keyboard.h"

#include <initializer_list>

#include "winapi.h"

namespace tw::user {

uint32_t usKeyCharacter(uint32_t vk, bool shift) {
  if (vk >= 'A' && vk <= 'Z') return shift ? vk : vk + 32;
  if (vk >= '0' && vk <= '9') return shift ? static_cast<uint32_t>(")!@#$%^&*("[vk - '0']) : vk;
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 0x1B;
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return '0' + (vk - VK_NUMPAD0);
  return 0;
}

bool usKeyForCharacter(char c, uint32_t* vk, bool* shift) {
  static const uint32_t candidates[] = {
      VK_SPACE, VK_RETURN, VK_BACK, VK_TAB, VK_ESCAPE, VK_OEM_1, VK_OEM_PLUS, VK_OEM_COMMA,
      VK_OEM_MINUS, VK_OEM_PERIOD, VK_OEM_2, VK_OEM_3, VK_OEM_4, VK_OEM_5, VK_OEM_6, VK_OEM_7};
  auto tryKey = [&](uint32_t k) {
    for (bool s : {false, true})
      if (usKeyCharacter(k, s) == static_cast<unsigned char>(c)) {
        *vk = k;
        *shift = s;
        return true;
      }
    return false;
  };
  for (uint32_t k = '0'; k <= '9'; ++k)
    if (tryKey(k)) return true;
  for (uint32_t k = 'A'; k <= 'Z'; ++k)
    if (tryKey(k)) return true;
  for (uint32_t k : candidates)
    if (tryKey(k)) return true;
  if (c == '\n') {
    *vk = VK_RETURN;
    *shift = false;
    return true;
  }
  return false;
}

}  // namespace tw::user
