// Putting the bitmap face's glyphs on a canvas.
#pragma once

#include <string_view>

#include "gdi/canvas.h"
#include "kernel/utf8.h"
#include "gdi/ui_font.h"
#include "winapi.h"

namespace tw::gdi {

// The face a DC's font draws with: every font request maps to our one face.
const BitmapFont& faceOf(HFONT font);

// Text is n bytes of UTF-8, the ANSI code page; a byte that starts no
// well-formed character is one of its own, drawn as U+FFFD. dx, if given,
// holds an advance per byte, as Win32 takes it for a multibyte code page:
// a character moves by the sum of its bytes' entries.

// Advance of the n bytes' characters.
int textWidth(const BitmapFont& f, const char* s, int n, const INT* dx = nullptr);

// Advance of the character that starts at byte i of s.
int characterAdvance(const BitmapFont& f, std::string_view s, size_t i);

// Calls fn(glyph, advance, first byte, byte count) for each character.
template <typename Fn>
void eachCharacter(const BitmapFont& f, const char* s, int n, const INT* dx, Fn&& fn) {
  for (int i = 0; i < n;) {
    const utf8::Decoded d = utf8::decode(s + i, static_cast<size_t>(n - i));
    const BitmapFont::Glyph& g = f.glyph(d.cp);
    int adv = g.advance;
    if (dx) {
      adv = 0;
      for (int k = 0; k < d.length; ++k) adv += dx[i + k];
    }
    fn(g, adv, i, d.length);
    i += d.length;
  }
}

// Draws the ink of n characters, the first cell's top-left at surface
// point (x, y), in pixel fg. Only pixels inside limit (surface pixels, if
// given) and the canvas clip are touched.
void drawGlyphs(Canvas& c, const BitmapFont& f, int x, int y, const char* s, int n, uint32_t fg,
                const INT* dx = nullptr, const Rect* limit = nullptr);

// Draws n characters on their background, the first cell's top-left at
// surface point (x, y): the cells filled with pixel bk and the ink in fg,
// as a fill of the cells' box and drawGlyphs over it would, inside limit
// (if given) and the clip. width is textWidth(f, s, n), which the caller
// has. A short run is kept drawn (see Context) and copied from there the
// next time; only rows that differ are changed.
void drawOpaqueRun(Canvas& c, const BitmapFont& f, int x, int y, const char* s, int n, int width,
                   uint32_t fg, uint32_t bk, const Rect* limit = nullptr);

}  // namespace tw::gdi
