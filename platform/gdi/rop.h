// Ternary raster operations. The code (bits 16..23 of a ROP such as
// SRCCOPY) is a truth table: bit (P << 2 | S << 1 | D) gives the result
// for pattern bit P, source bit S and destination bit D, bit by bit.
#pragma once

#include <cstdint>

namespace tw::gdi {

inline uint8_t ropCode(uint32_t rop) { return static_cast<uint8_t>((rop >> 16) & 0xFF); }

inline bool ropUsesSource(uint8_t c) { return ((c >> 2) ^ c) & 0x33; }
inline bool ropUsesPattern(uint8_t c) { return ((c >> 4) ^ c) & 0x0F; }
inline bool ropUsesDest(uint8_t c) { return ((c >> 1) ^ c) & 0x55; }

inline uint32_t rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
  switch (code) {
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFF;
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x33: return ~s & 0xFFFFFF;
    case 0x55: return ~d & 0xFFFFFF;
    case 0x66: return s ^ d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x44: return s & ~d & 0xFFFFFF;
    case 0x5A: return p ^ d;
    case 0xC0: return p & s;
    case 0xBB: return (~s | d) & 0xFFFFFF;
    case 0x11: return ~(s | d) & 0xFFFFFF;
    case 0xAA: return d;
    default: break;
  }
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(code & (1 << i))) continue;
    r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return r & 0xFFFFFF;
}

}  // namespace tw::gdi
