#include "gdi/ui_font.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "gdi/glyph_map.h"

namespace tw {

namespace {

constexpr char kUiFontMap[] =
#include "gdi/ui_font_glyphs.inc"
    ;

// A broken map is a build mistake in our own data: say where, and stop.
// Its pieces are given apart, so the map's reading builds no string: a
// string is not a constant every compiler can make at compile time.
[[noreturn]] void badMap(std::string_view what, std::string_view glyph = {}, std::string_view tail = {}) {
  std::fprintf(stderr, "tintwell: UI font pixel map: %.*s%.*s%.*s\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(glyph.size()), glyph.data(), static_cast<int>(tail.size()), tail.data());
  std::abort();
}

}  // namespace

constexpr BitmapFont::BitmapFont(FontMetrics metrics, std::string_view map) : metrics_(metrics) {
  // The map is read line by line in place. Read while the program is
  // compiled, a mistake in it stops the build there: badMap cannot run
  // then.
  if (metrics_.height < 1 || metrics_.height > kMaxHeight) badMap("bad cell height");
  GlyphMapReader reader(map);
  std::array<bool, kLast - kFirst + 1> seen{};
  bool seenFallback = false;
  std::string_view head;
  while (reader.nextLine(head)) {
    Glyph* g = nullptr;
    if (head == "default") {
      g = &fallback_;
      seenFallback = true;
    } else if (head.size() == 3 && head.front() == '\'' && head.back() == '\'') {
      auto c = static_cast<unsigned char>(head[1]);
      if (c < kFirst || c > kLast) badMap("character out of range: ", head);
      g = &glyphs_[c - kFirst];
      seen[c - kFirst] = true;
    } else {
      badMap("expected a character line, found \"", head, "\"");
    }
    if (std::string_view fault = reader.readRows(metrics_.height, g->advance, g->rows); !fault.empty())
      badMap("glyph ", head, fault);
  }
  if (!seenFallback || !std::all_of(seen.begin(), seen.end(), [](bool s) { return s; }))
    badMap("some characters are missing");
  metrics_.maxCharWidth = 0;
  for (const Glyph& g : glyphs_) metrics_.maxCharWidth = std::max(metrics_.maxCharWidth, g.advance);
}

const BitmapFont& uiFont() {
  // The classic 8-point UI face at 96 dpi: 13 pixels a line, 11 above the
  // baseline (2 of them internal leading) and 2 below; the average width is
  // Windows's figure for that face.
  static constexpr BitmapFont font(FontMetrics{.height = 13,
                                           .ascent = 11,
                                           .descent = 2,
                                           .internalLeading = 2,
                                           .externalLeading = 0,
                                           .aveCharWidth = 5,
                                           .maxCharWidth = 0,
                                           .weight = 400},
                               kUiFontMap);
  return font;
}

}  // namespace tw
