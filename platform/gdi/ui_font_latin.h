// The UI face's glyphs of Latin-1 Supplement and Latin Extended-A, made
// from its ASCII letters and drawn marks (ui_font_latin.cpp).
#pragma once

#include <optional>

#include "gdi/ui_font.h"

namespace tw {

// The glyph of cp (U+00A0 to U+017F), or nothing outside those blocks.
std::optional<BitmapFont::Glyph> latinGlyph(const BitmapFont& face, char32_t cp);

// The glyph of an ASCII or Latin character, else the face's box.
BitmapFont::Glyph latinOrAscii(const BitmapFont& face, char32_t cp);

}  // namespace tw
