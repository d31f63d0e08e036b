// The UI face's Latin-1 Supplement and Latin Extended-A: a letter of the
// ASCII map with a mark drawn over or under it where the character is one,
// the rest drawn in ui_font_latin.inc. A mark sits one clear row above the
// letter's ink (so higher over capitals than over small letters), centred
// on the ink; a mark that would not fit widens the cell.
#include "gdi/ui_font_latin.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "gdi/glyph_map.h"

namespace tw {

namespace {

using Glyph = BitmapFont::Glyph;

constexpr char kLatinMap[] =
#include "gdi/ui_font_latin.inc"
    ;

enum class Mark {
  Acute, Grave, Circumflex, Tilde, Diaeresis, Ring, Caron, Breve, Macron, Dot, DoubleAcute,
  Cedilla, Ogonek,  // below the letter
  CaronAfter,       // a caron written as an apostrophe after a tall letter: ď ľ ť Ľ
  Stroke,           // across the letter's middle: Ŧ ŧ
};

struct MarkShape {
  int width;
  const char* rows[3];  // top first; fewer rows end with nullptr
};

MarkShape shapeOf(Mark m) {
  switch (m) {
    case Mark::Acute: return {2, {".#", "#.", nullptr}};
    case Mark::Grave: return {2, {"#.", ".#", nullptr}};
    case Mark::Circumflex: return {3, {".#.", "#.#", nullptr}};
    case Mark::Tilde: return {4, {".#.#", "#.#.", nullptr}};
    case Mark::Diaeresis: return {3, {"#.#", nullptr, nullptr}};
    case Mark::Ring: return {3, {".#.", "#.#", ".#."}};
    case Mark::Caron: return {3, {"#.#", ".#.", nullptr}};
    case Mark::Breve: return {4, {"#..#", ".##.", nullptr}};
    case Mark::Macron: return {4, {"####", nullptr, nullptr}};
    case Mark::Dot: return {1, {"#", nullptr, nullptr}};
    case Mark::DoubleAcute: return {4, {".#.#", "#.#.", nullptr}};
    case Mark::Cedilla: return {2, {".#", "##", nullptr}};
    case Mark::Ogonek: return {3, {"#..", ".##", nullptr}};
    case Mark::CaronAfter: return {1, {"#", "#", nullptr}};
    case Mark::Stroke: return {0, {nullptr, nullptr, nullptr}};
  }
  return {0, {nullptr, nullptr, nullptr}};
}

struct Composition {
  char32_t cp;
  char base;
  Mark mark;
};

// Letters with one mark. 'i' and 'j' under a mark above lose their dot.
constexpr Composition kComposed[] = {
    {0xC0, 'A', Mark::Grave}, {0xC1, 'A', Mark::Acute}, {0xC2, 'A', Mark::Circumflex}, {0xC3, 'A', Mark::Tilde},
    {0xC4, 'A', Mark::Diaeresis}, {0xC5, 'A', Mark::Ring}, {0xC7, 'C', Mark::Cedilla}, {0xC8, 'E', Mark::Grave},
    {0xC9, 'E', Mark::Acute}, {0xCA, 'E', Mark::Circumflex}, {0xCB, 'E', Mark::Diaeresis}, {0xCC, 'I', Mark::Grave},
    {0xCD, 'I', Mark::Acute}, {0xCE, 'I', Mark::Circumflex}, {0xCF, 'I', Mark::Diaeresis}, {0xD1, 'N', Mark::Tilde},
    {0xD2, 'O', Mark::Grave}, {0xD3, 'O', Mark::Acute}, {0xD4, 'O', Mark::Circumflex}, {0xD5, 'O', Mark::Tilde},
    {0xD6, 'O', Mark::Diaeresis}, {0xD9, 'U', Mark::Grave}, {0xDA, 'U', Mark::Acute}, {0xDB, 'U', Mark::Circumflex},
    {0xDC, 'U', Mark::Diaeresis}, {0xDD, 'Y', Mark::Acute},
    {0xE0, 'a', Mark::Grave}, {0xE1, 'a', Mark::Acute}, {0xE2, 'a', Mark::Circumflex}, {0xE3, 'a', Mark::Tilde},
    {0xE4, 'a', Mark::Diaeresis}, {0xE5, 'a', Mark::Ring}, {0xE7, 'c', Mark::Cedilla}, {0xE8, 'e', Mark::Grave},
    {0xE9, 'e', Mark::Acute}, {0xEA, 'e', Mark::Circumflex}, {0xEB, 'e', Mark::Diaeresis}, {0xEC, 'i', Mark::Grave},
    {0xED, 'i', Mark::Acute}, {0xEE, 'i', Mark::Circumflex}, {0xEF, 'i', Mark::Diaeresis}, {0xF1, 'n', Mark::Tilde},
    {0xF2, 'o', Mark::Grave}, {0xF3, 'o', Mark::Acute}, {0xF4, 'o', Mark::Circumflex}, {0xF5, 'o', Mark::Tilde},
    {0xF6, 'o', Mark::Diaeresis}, {0xF9, 'u', Mark::Grave}, {0xFA, 'u', Mark::Acute}, {0xFB, 'u', Mark::Circumflex},
    {0xFC, 'u', Mark::Diaeresis}, {0xFD, 'y', Mark::Acute}, {0xFF, 'y', Mark::Diaeresis},
    {0x100, 'A', Mark::Macron}, {0x101, 'a', Mark::Macron}, {0x102, 'A', Mark::Breve}, {0x103, 'a', Mark::Breve},
    {0x104, 'A', Mark::Ogonek}, {0x105, 'a', Mark::Ogonek}, {0x106, 'C', Mark::Acute}, {0x107, 'c', Mark::Acute},
    {0x108, 'C', Mark::Circumflex}, {0x109, 'c', Mark::Circumflex}, {0x10A, 'C', Mark::Dot}, {0x10B, 'c', Mark::Dot},
    {0x10C, 'C', Mark::Caron}, {0x10D, 'c', Mark::Caron}, {0x10E, 'D', Mark::Caron}, {0x10F, 'd', Mark::CaronAfter},
    {0x112, 'E', Mark::Macron}, {0x113, 'e', Mark::Macron}, {0x114, 'E', Mark::Breve}, {0x115, 'e', Mark::Breve},
    {0x116, 'E', Mark::Dot}, {0x117, 'e', Mark::Dot}, {0x118, 'E', Mark::Ogonek}, {0x119, 'e', Mark::Ogonek},
    {0x11A, 'E', Mark::Caron}, {0x11B, 'e', Mark::Caron}, {0x11C, 'G', Mark::Circumflex}, {0x11D, 'g', Mark::Circumflex},
    {0x11E, 'G', Mark::Breve}, {0x11F, 'g', Mark::Breve}, {0x120, 'G', Mark::Dot}, {0x121, 'g', Mark::Dot},
    {0x122, 'G', Mark::Cedilla}, {0x123, 'g', Mark::Acute}, {0x124, 'H', Mark::Circumflex}, {0x125, 'h', Mark::Circumflex},
    {0x128, 'I', Mark::Tilde}, {0x129, 'i', Mark::Tilde}, {0x12A, 'I', Mark::Macron}, {0x12B, 'i', Mark::Macron},
    {0x12C, 'I', Mark::Breve}, {0x12D, 'i', Mark::Breve}, {0x12E, 'I', Mark::Ogonek}, {0x12F, 'i', Mark::Ogonek},
    {0x130, 'I', Mark::Dot}, {0x134, 'J', Mark::Circumflex}, {0x135, 'j', Mark::Circumflex},
    {0x136, 'K', Mark::Cedilla}, {0x137, 'k', Mark::Cedilla}, {0x139, 'L', Mark::Acute}, {0x13A, 'l', Mark::Acute},
    {0x13B, 'L', Mark::Cedilla}, {0x13C, 'l', Mark::Cedilla}, {0x13D, 'L', Mark::CaronAfter},
    {0x13E, 'l', Mark::CaronAfter}, {0x143, 'N', Mark::Acute}, {0x144, 'n', Mark::Acute}, {0x145, 'N', Mark::Cedilla},
    {0x146, 'n', Mark::Cedilla}, {0x147, 'N', Mark::Caron}, {0x148, 'n', Mark::Caron}, {0x14C, 'O', Mark::Macron},
    {0x14D, 'o', Mark::Macron}, {0x14E, 'O', Mark::Breve}, {0x14F, 'o', Mark::Breve}, {0x150, 'O', Mark::DoubleAcute},
    {0x151, 'o', Mark::DoubleAcute}, {0x154, 'R', Mark::Acute}, {0x155, 'r', Mark::Acute}, {0x156, 'R', Mark::Cedilla},
    {0x157, 'r', Mark::Cedilla}, {0x158, 'R', Mark::Caron}, {0x159, 'r', Mark::Caron}, {0x15A, 'S', Mark::Acute},
    {0x15B, 's', Mark::Acute}, {0x15C, 'S', Mark::Circumflex}, {0x15D, 's', Mark::Circumflex},
    {0x15E, 'S', Mark::Cedilla}, {0x15F, 's', Mark::Cedilla}, {0x160, 'S', Mark::Caron}, {0x161, 's', Mark::Caron},
    {0x162, 'T', Mark::Cedilla}, {0x163, 't', Mark::Cedilla}, {0x164, 'T', Mark::Caron}, {0x165, 't', Mark::CaronAfter},
    {0x166, 'T', Mark::Stroke}, {0x167, 't', Mark::Stroke}, {0x168, 'U', Mark::Tilde}, {0x169, 'u', Mark::Tilde},
    {0x16A, 'U', Mark::Macron}, {0x16B, 'u', Mark::Macron}, {0x16C, 'U', Mark::Breve}, {0x16D, 'u', Mark::Breve},
    {0x16E, 'U', Mark::Ring}, {0x16F, 'u', Mark::Ring}, {0x170, 'U', Mark::DoubleAcute},
    {0x171, 'u', Mark::DoubleAcute}, {0x172, 'U', Mark::Ogonek}, {0x173, 'u', Mark::Ogonek},
    {0x174, 'W', Mark::Circumflex}, {0x175, 'w', Mark::Circumflex}, {0x176, 'Y', Mark::Circumflex},
    {0x177, 'y', Mark::Circumflex}, {0x178, 'Y', Mark::Diaeresis}, {0x179, 'Z', Mark::Acute},
    {0x17A, 'z', Mark::Acute}, {0x17B, 'Z', Mark::Dot}, {0x17C, 'z', Mark::Dot}, {0x17D, 'Z', Mark::Caron},
    {0x17E, 'z', Mark::Caron},
};

// Characters that are others side by side.
struct Pair {
  char32_t cp, first, second;
};
constexpr Pair kPairs[] = {
    {0x132, 'I', 'J'}, {0x133, 'i', 'j'}, {0x13F, 'L', 0xB7}, {0x140, 'l', 0xB7}, {0x149, '\'', 'n'},
};

// Spacing characters that are an ASCII glyph, or a mark alone.
constexpr Pair kCopies[] = {{0xA0, ' ', 0}, {0xAD, '-', 0}};
constexpr Composition kSpacingMarks[] = {
    {0xA8, ' ', Mark::Diaeresis}, {0xAF, ' ', Mark::Macron}, {0xB4, ' ', Mark::Acute}, {0xB8, ' ', Mark::Cedilla}};

[[noreturn]] void badMap(std::string_view what, std::string_view glyph) {
  std::fprintf(stderr, "tintwell: UI font Latin map: glyph %.*s%.*s\n", static_cast<int>(glyph.size()), glyph.data(),
               static_cast<int>(what.size()), what.data());
  std::abort();
}

// The hand-drawn glyphs, read once from the map compiled in.
const std::map<char32_t, Glyph>& drawn(int height) {
  static const std::map<char32_t, Glyph> glyphs = [height] {
    std::map<char32_t, Glyph> out;
    GlyphMapReader reader(kLatinMap);
    std::string_view head;
    while (reader.nextLine(head)) {
      if (head.size() != 6 || head.substr(0, 2) != "U+") badMap(" should be U+ and a code point", head);
      const char32_t cp = static_cast<char32_t>(std::strtoul(std::string(head.substr(2)).c_str(), nullptr, 16));
      Glyph g;
      if (std::string_view fault = reader.readRows(height, g.advance, g.rows); !fault.empty()) badMap(fault, head);
      out[cp] = g;
    }
    return out;
  }();
  return glyphs;
}

struct Ink {
  int left = 32, right = -1, top = -1, bottom = -1;
};

Ink inkOf(const Glyph& g, int height) {
  Ink ink;
  for (int y = 0; y < height; ++y) {
    const uint32_t r = g.rows[static_cast<size_t>(y)];
    if (!r) continue;
    if (ink.top < 0) ink.top = y;
    ink.bottom = y;
    ink.left = std::min(ink.left, std::countr_zero(r));
    ink.right = std::max(ink.right, 31 - std::countl_zero(r));
  }
  return ink;
}

Glyph withMark(Glyph g, Mark mark, int height, int baselineRow, int xHeightRow) {
  Ink ink = inkOf(g, height);
  if (ink.top < 0) {  // a space: the mark alone, as over a small letter
    ink = {0, std::max(0, g.advance - 2), xHeightRow, baselineRow - 1};
  }
  if (mark == Mark::Stroke) {
    const int y = (ink.top + ink.bottom + 1) / 2;
    for (int x = ink.left; x <= ink.right; ++x) g.rows[static_cast<size_t>(y)] |= 1u << x;
    return g;
  }
  const MarkShape shape = shapeOf(mark);
  int rows = 0;
  while (rows < 3 && shape.rows[rows]) ++rows;
  int x0, top;
  if (mark == Mark::CaronAfter) {
    x0 = ink.right + 2;
    top = ink.top;
  } else if (mark == Mark::Ogonek) {
    x0 = ink.right - 1;
    top = ink.bottom + 1;
  } else {
    x0 = (ink.left + ink.right + 1 - (shape.width - 1)) / 2;
    top = mark == Mark::Cedilla ? ink.bottom + 1 : std::max(0, ink.top - 1 - rows);
  }
  if (x0 < 0) {  // the mark is wider than the letter: the letter moves right
    for (auto& r : g.rows) r <<= -x0;
    g.advance += -x0;
    x0 = 0;
  }
  g.advance = std::min(32, std::max(g.advance, x0 + shape.width + 1));
  for (int y = 0; y < rows; ++y) {
    if (top + y < 0 || top + y >= height) continue;
    for (int x = 0; x < shape.width && x0 + x < 32; ++x)
      if (shape.rows[y][x] == '#') g.rows[static_cast<size_t>(top + y)] |= 1u << (x0 + x);
  }
  return g;
}

Glyph sideBySide(const Glyph& a, const Glyph& b) {
  Glyph g = a;
  if (a.advance >= 32) return g;
  g.advance = std::min(32, a.advance + b.advance);
  for (size_t y = 0; y < g.rows.size(); ++y) g.rows[y] |= b.rows[y] << a.advance;
  return g;
}

}  // namespace

std::optional<BitmapFont::Glyph> latinGlyph(const BitmapFont& face, char32_t cp) {
  const int height = face.metrics().height;
  const int baseline = face.metrics().ascent;
  // Small letters stand from the row the dot of 'i' lies two rows above.
  const int xHeight = inkOf(face.glyph('x'), height).top;
  if (auto it = drawn(height).find(cp); it != drawn(height).end()) return it->second;
  for (const Pair& p : kCopies)
    if (p.cp == cp) return face.glyph(p.first);
  for (const Pair& p : kPairs)
    if (p.cp == cp) return sideBySide(latinOrAscii(face, p.first), latinOrAscii(face, p.second));
  for (const Composition& c : kSpacingMarks)
    if (c.cp == cp) return withMark(face.glyph(' '), c.mark, height, baseline, xHeight);
  if (cp == 0x131) {  // dotless i
    Glyph g = face.glyph('i');
    for (int y = 0; y < xHeight; ++y) g.rows[static_cast<size_t>(y)] = 0;
    return g;
  }
  for (const Composition& c : kComposed) {
    if (c.cp != cp) continue;
    Glyph g = face.glyph(static_cast<unsigned char>(c.base));
    const bool above = c.mark != Mark::Cedilla && c.mark != Mark::Ogonek && c.mark != Mark::Stroke &&
                       c.mark != Mark::CaronAfter;
    if (above && (c.base == 'i' || c.base == 'j'))
      for (int y = 0; y < xHeight; ++y) g.rows[static_cast<size_t>(y)] = 0;
    return withMark(g, c.mark, height, baseline, xHeight);
  }
  return std::nullopt;
}

BitmapFont::Glyph latinOrAscii(const BitmapFont& face, char32_t cp) {
  if (cp < 0x80) return face.glyph(cp);
  if (auto g = latinGlyph(face, cp)) return *g;
  return face.missing();
}

}  // namespace tw
