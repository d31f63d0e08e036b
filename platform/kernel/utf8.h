// UTF-8, the layer's ANSI code page: every "A" function's text is UTF-8,
// so a name goes to disk, to the clipboard and to the screen as the user
// typed it.
//
// Text from outside (a file name on disk, a paste) need not be well formed.
// A byte that starts no well-formed sequence (a stray continuation byte, a
// lead byte that can never start one, the start of an overlong form, of a
// surrogate or of a code point past U+10FFFF, a sequence cut short) is a
// character of its own, one byte long, read as U+FFFD. So every byte string
// splits into characters one way, and no byte is ever lost or merged.
//
// Header-only: the display backends, which link no other layer, use it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tw::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

struct Decoded {
  char32_t cp = kReplacement;
  int length = 1;       // bytes, 1 to 4
  bool valid = false;   // false: one bad byte, read as U+FFFD
};

// The character that starts at s[0], of the n bytes there (n > 0).
constexpr Decoded decode(const char* s, size_t n) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return {b0, 1, true};
  int extra = 0;
  char32_t cp = 0, lowest = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1, cp = b0 & 0x1F, lowest = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2, cp = b0 & 0x0F, lowest = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3, cp = b0 & 0x07, lowest = 0x10000;
  } else {
    return {};
  }
  if (n < static_cast<size_t>(extra) + 1) return {};
  for (int i = 1; i <= extra; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return {};
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
  return {cp, extra + 1, true};
}

inline Decoded decode(std::string_view s, size_t at) { return decode(s.data() + at, s.size() - at); }

// Whether cp may be written as UTF-8: a Unicode scalar value.
constexpr bool encodable(char32_t cp) { return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF); }

// Writes cp's bytes to out (room for 4); returns how many, 0 when cp is no
// scalar value.
constexpr int encode(char32_t cp, char* out) {
  if (!encodable(cp)) return 0;
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

inline void append(std::string& out, char32_t cp) {
  char bytes[4];
  out.append(bytes, static_cast<size_t>(encode(cp, bytes)));
}

// Where the character after the one at i starts (i < s.size()).
inline size_t next(std::string_view s, size_t i) { return i + static_cast<size_t>(decode(s, i).length); }

// Where the character before i starts (0 < i <= s.size()), i being the
// start of a character.
inline size_t previous(std::string_view s, size_t i) {
  // A well-formed sequence ends at i only if one of the three bytes before
  // the last starts it; otherwise the last byte is a character of its own.
  for (size_t back = 2; back <= 4 && back <= i; ++back) {
    const Decoded d = decode(s, i - back);
    if (d.valid && static_cast<size_t>(d.length) == back) return i - back;
  }
  return i - 1;
}

// The start of the character that holds byte i (i <= s.size()).
inline size_t characterStart(std::string_view s, size_t i) {
  if (i >= s.size()) return s.size();
  for (size_t back = 1; back <= 3 && back <= i; ++back) {
    const Decoded d = decode(s, i - back);
    if (d.valid && static_cast<size_t>(d.length) > back) return i - back;
  }
  return i;
}

// The longest start of s, at most limit bytes, that ends between two
// characters.
inline size_t fittingLength(std::string_view s, size_t limit) {
  if (limit >= s.size()) return s.size();
  return characterStart(s, limit);
}

// The UTF-16 text's characters appended as UTF-8; a lone surrogate gives
// U+FFFD, as Windows's conversion to code page 65001 does.
template <typename Unit>
void appendUtf16(std::string& out, const Unit* units, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    char32_t c = static_cast<uint16_t>(units[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
      const char32_t low = static_cast<uint16_t>(units[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    append(out, encodable(c) ? c : kReplacement);
  }
}

// s with each bad byte made U+FFFD: well-formed UTF-8, for a program that
// takes nothing else.
inline std::string wellFormed(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const Decoded d = decode(s, i);
    if (d.valid) out.append(s.substr(i, static_cast<size_t>(d.length)));
    else append(out, kReplacement);
    i += static_cast<size_t>(d.length);
  }
  return out;
}

}  // namespace tw::utf8
