// The layer's one bitmap face: a proportional font in the size and look of
// the classic 8-point Windows UI font at 96 dpi. It serves DEFAULT_GUI_FONT
// and the dialogs' 8-point request, so text is crisp and the same on every
// machine.
//
// Printable ASCII (32..126) is the pixel map of ui_font_glyphs.inc, read
// while the program is compiled. Latin-1 Supplement and Latin Extended-A
// are the same letters with marks drawn in the face's style, and the rest of
// those blocks drawn alike (ui_font_latin.cpp); other characters come from
// the fixed fonts of the same line height (fallback_fonts.h), read when
// first needed. A character none of them has, and a control character, is
// drawn with the default glyph: an empty box as wide as a digit, as Windows
// shows characters a bitmap face lacks.
//
// A glyph is a cell of advance(c) x metrics().height pixels whose top row is
// the top of the line; the baseline lies metrics().ascent rows down. The
// advance includes the one column of spacing on the right.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tw {

struct FontMetrics {
  int height, ascent, descent, internalLeading, externalLeading, aveCharWidth, maxCharWidth, weight;
};

class BitmapFont {
 public:
  // Reads a pixel map in the form of ui_font_glyphs.inc; maxCharWidth is
  // taken from the glyphs. Defined beside uiFont(), its one user, which
  // reads the map while the program is compiled.
  constexpr BitmapFont(FontMetrics metrics, std::string_view pixelMap);

  // The most rows a cell may have.
  static constexpr int kMaxHeight = 16;
  struct Glyph {
    int advance = 0;
    std::array<uint32_t, kMaxHeight> rows{};  // bit x of row y is pixel (x, y)
  };

  const FontMetrics& metrics() const { return metrics_; }
  // The glyph of code point c.
  const Glyph& glyph(char32_t c) const {
    return c >= kFirst && c <= kLast ? glyphs_[c - kFirst] : otherGlyph(c);
  }
  // Horizontal advance of c in pixels, spacing included.
  int advance(char32_t c) const { return glyph(c).advance; }
  // Whether the pixel at (x, y) of c's cell has ink; x in [0, advance),
  // y in [0, height) from the top of the cell; false outside the cell.
  bool pixel(char32_t c, int x, int y) const {
    const Glyph& g = glyph(c);
    if (x < 0 || y < 0 || x >= g.advance || y >= metrics_.height) return false;
    return (g.rows[static_cast<size_t>(y)] >> x) & 1u;
  }
  // Row y of c's cell as a mask: bit x is pixel (x, y). Nothing outside
  // the cell.
  uint32_t rowBits(char32_t c, int y) const {
    const Glyph& g = glyph(c);
    if (y < 0 || y >= metrics_.height) return 0;
    return g.rows[static_cast<size_t>(y)];
  }
  // All metrics().height rows of c's cell, as rowBits gives them.
  const uint32_t* rows(char32_t c) const { return glyph(c).rows.data(); }
  // The default glyph, the box of a character no font has.
  const Glyph& missing() const { return fallback_; }

 private:
  static constexpr char32_t kFirst = 32, kLast = 126;

  // A glyph beyond printable ASCII, made or read the first time it is
  // asked for (ui_font_extra.cpp).
  const Glyph& otherGlyph(char32_t c) const;

  FontMetrics metrics_;
  std::array<Glyph, kLast - kFirst + 1> glyphs_{};
  Glyph fallback_{};
};

const BitmapFont& uiFont();

}  // namespace tw
