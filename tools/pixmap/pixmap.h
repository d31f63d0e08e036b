// Text pixel maps: the reviewable source of every icon, cursor and bitmap.
//
// A map is a small text file:
//
//   # comment lines start with '#'
//   kind icon              (icon: 16 colours with a transparency mask,
//                           cursor: monochrome with a mask and a hotspot,
//                           bitmap: 16 colours, no mask)
//   size 16 16
//   hotspot 1 13           (cursors only)
//   colour . transparent   (one character per colour; the names are the 16
//   colour K black          standard colours, plus "transparent" for icons
//   colour ~ invert         and cursors and "invert" for cursors)
//   pixels
//   ...one line of `width` characters per row, top row first...
//
// encode() turns a parsed map into the bytes of an .ico, .cur or .bmp file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tw::pixmap {

enum class Kind { Icon, Cursor, Bitmap };

// The standard 16-colour palette, in its usual order; 0x00RRGGBB.
struct NamedColour {
  const char* name;
  uint32_t rgb;
};
extern const NamedColour kStandardColours[16];

struct Pixmap {
  Kind kind = Kind::Icon;
  int width = 0;
  int height = 0;
  int hotspotX = 0;
  int hotspotY = 0;
  // Per pixel, rows top-down: the palette index (0..15 for icons and
  // bitmaps, 0 black / 1 white for cursors) and the AND mask bit.
  std::vector<uint8_t> index;
  std::vector<uint8_t> mask;
};

struct ParseError {
  int line = 0;
  std::string message;
};

// Parses a map; on failure returns nothing and fills err.
std::optional<Pixmap> parse(const std::string& text, ParseError& err);

// The complete file: .ico for icons, .cur for cursors, .bmp for bitmaps.
std::vector<uint8_t> encode(const Pixmap& map);

// An icon or bitmap as a PNG file: 8-bit RGBA, transparent pixels with alpha
// 0, every other pixel its standard colour, unscaled. The desktop's icon
// themes take icons in this form. Nothing for cursors (their "invert" has
// no PNG form).
std::vector<uint8_t> encodePng(const Pixmap& map);

// The file extension encode() writes for this kind, with its dot.
const char* extensionFor(Kind kind);

}  // namespace tw::pixmap
