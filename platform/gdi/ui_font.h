// The layer's one bitmap face: a proportional font for printable ASCII
// (32..126) in the size and look of the classic 8-point Windows UI font at
// 96 dpi. It serves DEFAULT_GUI_FONT and the dialogs' 8-point request, so
// text is crisp and the same on every machine.
//
// A glyph is a cell of advance(c) x metrics().height pixels, its top row at
// the top of the line (the ascent is counted from there to the baseline).
// The advance includes the one column of spacing on the right. Characters
// outside 32..126 are drawn with the default glyph: an empty box as wide as
// a digit, as Windows shows characters a bitmap face lacks.
#pragma once

namespace tw {

struct FontMetrics {
  int height, ascent, descent, internalLeading, externalLeading, aveCharWidth, maxCharWidth, weight;
};

class BitmapFont {
 public:
  struct Glyph {
    int advance = 0;
    const char* const* rows = nullptr;  // height strings of advance chars, '#' is ink
  };

  BitmapFont(const FontMetrics& metrics, const Glyph* glyphs, Glyph fallback);

  const FontMetrics& metrics() const { return metrics_; }
  // Horizontal advance of c in pixels, spacing included.
  int advance(unsigned char c) const { return glyph(c).advance; }
  // Whether the pixel at (x, y) of c's cell has ink; false outside the cell.
  bool pixel(unsigned char c, int x, int y) const;

 private:
  const Glyph& glyph(unsigned char c) const;

  FontMetrics metrics_;
  const Glyph* glyphs_;  // 95 entries, for 32..126
  Glyph fallback_;
};

const BitmapFont& uiFont();

}  // namespace tw
