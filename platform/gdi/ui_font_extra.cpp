// The UI face's glyphs beyond printable ASCII, made or read the first time
// each is asked for and kept.
#include <map>
#include <optional>
#include <utility>

#include "gdi/fallback_fonts.h"
#include "gdi/ui_font.h"
#include "gdi/ui_font_latin.h"

namespace tw {

namespace {

// Kept glyphs stop here; past it a glyph is made each time it is drawn, so
// a text of every code point there is cannot fill the memory.
constexpr size_t kMaxKept = 1 << 14;

// A borrowed glyph in a cell of the face: on the face's baseline, ink
// outside the cell cut off.
BitmapFont::Glyph fromFixed(const gdi::PcfGlyph& g, const FontMetrics& m) {
  BitmapFont::Glyph out;
  out.advance = g.advance;
  const uint32_t cell = out.advance >= 32 ? ~0u : (1u << out.advance) - 1;
  for (int y = 0; y < g.ascent + g.descent; ++y) {
    const int row = m.ascent - g.ascent + y;
    if (row < 0 || row >= m.height || row >= BitmapFont::kMaxHeight) continue;
    uint32_t bits = g.rows[static_cast<size_t>(y)];
    if (g.left >= 32 || g.left <= -32) bits = 0;
    else bits = g.left >= 0 ? bits << g.left : bits >> -g.left;
    out.rows[static_cast<size_t>(row)] = bits & cell;
  }
  return out;
}

std::optional<BitmapFont::Glyph> make(const BitmapFont& face, char32_t cp) {
  if (cp >= 0xA0 && cp <= 0x17F) return latinGlyph(face, cp);
  if (auto g = gdi::fallbackGlyph(cp); g && g->advance > 0) return fromFixed(*g, face.metrics());
  return std::nullopt;
}

}  // namespace

const BitmapFont::Glyph& BitmapFont::otherGlyph(char32_t c) const {
  // Control characters have no glyph in any font.
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return fallback_;
  static std::map<std::pair<const BitmapFont*, char32_t>, std::optional<Glyph>> kept;
  const auto key = std::make_pair(this, c);
  auto it = kept.find(key);
  if (it == kept.end()) {
    std::optional<Glyph> g = make(*this, c);
    if (kept.size() >= kMaxKept) {
      static Glyph passing;  // valid until the next glyph past the limit
      if (!g) return fallback_;
      passing = *g;
      return passing;
    }
    it = kept.emplace(key, std::move(g)).first;
  }
  return it->second ? *it->second : fallback_;
}

}  // namespace tw
