// The layer's one bitmap face: a proportional font for printable ASCII
// (32..126) in the size and look of the classic 8-point Windows UI font at
// 96 dpi. It serves DEFAULT_GUI_FONT and the dialogs' 8-point request, so
// text is crisp and the same on every machine.
//
// A glyph is a cell of advance(c) x metrics().height pixels whose top row is
// the top of the line; the baseline lies metrics().ascent rows down. The
// advance includes the one column of spacing on the right. Characters
// outside 32..126 are drawn with the default glyph: an empty box as wide as
// a digit, as Windows shows characters a bitmap face lacks.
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

  const FontMetrics& metrics() const { return metrics_; }
  // Horizontal advance of c in pixels, spacing included.
  int advance(unsigned char c) const { return glyph(c).advance; }
  // Whether the pixel at (x, y) of c's cell has ink; x in [0, advance),
  // y in [0, height) from the top of the cell; false outside the cell.
  bool pixel(unsigned char c, int x, int y) const {
    const Glyph& g = glyph(c);
    if (x < 0 || y < 0 || x >= g.advance || y >= metrics_.height) return false;
    return (g.rows[static_cast<size_t>(y)] >> x) & 1u;
  }
  // Row y of c's cell as a mask: bit x is pixel (x, y). Nothing outside
  // the cell.
  uint32_t rowBits(unsigned char c, int y) const {
    const Glyph& g = glyph(c);
    if (y < 0 || y >= metrics_.height) return 0;
    return g.rows[static_cast<size_t>(y)];
  }
  // All metrics().height rows of c's cell, as rowBits gives them.
  const uint32_t* rows(unsigned char c) const { return glyph(c).rows.data(); }

 private:
  // The most rows a cell may have.
  static constexpr int kMaxHeight = 16;
  struct Glyph {
    int advance = 0;
    std::array<uint32_t, kMaxHeight> rows{};  // bit x of row y is pixel (x, y)
  };
  static constexpr int kFirst = 32, kLast = 126;

  const Glyph& glyph(unsigned char c) const {
    return c >= kFirst && c <= kLast ? glyphs_[c - kFirst] : fallback_;
  }

  FontMetrics metrics_;
  std::array<Glyph, kLast - kFirst + 1> glyphs_{};
  Glyph fallback_{};
};

const BitmapFont& uiFont();

}  // namespace tw
