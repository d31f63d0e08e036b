#include "gdi/ui_font.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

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
  size_t at = 0;
  auto nextLine = [&](std::string_view& line) {
    while (at < map.size()) {
      size_t end = map.find('\n', at);
      if (end == std::string_view::npos) end = map.size();
      line = map.substr(at, end - at);
      at = end + 1;
      if (!line.empty()) return true;
    }
    return false;
  };
  std::array<bool, kLast - kFirst + 1> seen{};
  bool seenFallback = false;
  const auto height = static_cast<size_t>(metrics_.height);
  std::string_view head;
  while (nextLine(head)) {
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
    for (size_t y = 0; y < height; ++y) {
      std::string_view row;
      if (!nextLine(row)) badMap("glyph ", head, " is cut short");
      if (y == 0) {
        g->advance = static_cast<int>(row.size());
        if (g->advance < 1 || g->advance > 32) badMap("glyph ", head, " has a bad width");
      }
      if (row.size() != static_cast<size_t>(g->advance)) badMap("glyph ", head, " has rows of unequal width");
      for (size_t x = 0; x < row.size(); ++x) {
        if (row[x] == '#')
          g->rows[y] |= 1u << x;
        else if (row[x] != '.')
          badMap("glyph ", head, " has a stray character");
      }
    }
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
