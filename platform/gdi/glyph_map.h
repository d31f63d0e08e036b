// Reading the pixel maps the UI face's glyphs are drawn in
// (ui_font_glyphs.inc, ui_font_latin.inc): for each glyph a head line, then
// one line per row of its cell, top first, '#' for ink and '.' for none, as
// long as the glyph's advance. Empty lines are skipped. Usable while the
// program is compiled.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tw {

class GlyphMapReader {
 public:
  constexpr explicit GlyphMapReader(std::string_view map) : map_(map) {}

  // The next line that is not empty; false at the end of the map.
  constexpr bool nextLine(std::string_view& line) {
    while (at_ < map_.size()) {
      size_t end = map_.find('\n', at_);
      if (end == std::string_view::npos) end = map_.size();
      line = map_.substr(at_, end - at_);
      at_ = end + 1;
      if (!line.empty()) return true;
    }
    return false;
  }

  // Reads the height rows of one glyph into advance and rows (bit x of row
  // y is pixel (x, y)); what is wrong with them, or nothing when they are
  // sound.
  template <size_t N>
  constexpr std::string_view readRows(int height, int& advance, std::array<uint32_t, N>& rows) {
    if (height < 1 || static_cast<size_t>(height) > N) return " has a bad height";
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
      std::string_view row;
      if (!nextLine(row)) return " is cut short";
      if (y == 0) {
        advance = static_cast<int>(row.size());
        if (advance < 1 || advance > 32) return " has a bad width";
      }
      if (row.size() != static_cast<size_t>(advance)) return " has rows of unequal width";
      for (size_t x = 0; x < row.size(); ++x) {
        if (row[x] == '#')
          rows[y] |= 1u << x;
        else if (row[x] != '.')
          return " has a stray character";
      }
    }
    return {};
  }

 private:
  std::string_view map_;
  size_t at_ = 0;
};

}  // namespace tw
