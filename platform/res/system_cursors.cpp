#include "res/system_cursors.h"

#include <cstring>

namespace tw::res {

namespace {

// A 32 x 32 map, one string per row from the top; rows and the rest of a row
// left out are transparent. 'K' black, 'W' white, 'B' navy, 'S' silver,
// '.' transparent.
struct Map {
  uint16_t id;
  int hotspotX, hotspotY;
  const char* rows[32];
};

const Map kCursors[] = {
    {32512, 0, 0,  // IDC_ARROW
     {"K", "KK", "KWK", "KWWK", "KWWWK", "KWWWWK", "KWWWWWK", "KWWWWWWK", "KWWWWWWWK", "KWWWWWWWWK",
      "KWWWWWWWWWK", "KWWWWWWKKKKK", "KWWWKWWK", "KWWKKWWK", "KWK..KWWK", "KK...KWWK", "K.....KWWK",
      "......KWWK", ".......KWWK", ".......KWWK", "........KK"}},
    {32513, 3, 8,  // IDC_IBEAM
     {"KKK.KKK", "...K", "...K", "...K", "...K", "...K", "...K", "...K", "...K", "...K", "...K", "...K",
      "...K", "...K", "...K", "...K", "KKK.KKK"}},
    {32514, 7, 11,  // IDC_WAIT: an hourglass
     {"KKKKKKKKKKKKKKK", "KWWWWWWWWWWWWWK", "KKKKKKKKKKKKKKK", ".KWWWWWWWWWWWK", ".KWKWKWKWKWKWK",
      ".KWWKWKWKWKWWK", "..KWWKWKWKWWK", "...KWWKWKWWK", "....KWWKWWK", ".....KWWWK", "......KWK",
      "......KWK", ".....KWWWK", "....KWWWWWK", "...KWWWKWWWK", "..KWWWWWWWWWK", ".KWWWWKWKWWWWK",
      ".KWWWKWKWKWWWK", ".KWWKWKWKWKWWK", ".KWKWKWKWKWKWK", "KKKKKKKKKKKKKKK", "KWWWWWWWWWWWWWK",
      "KKKKKKKKKKKKKKK"}},
    {32515, 10, 10,  // IDC_CROSS
     {"..........K", "..........K", "..........K", "..........K", "..........K", "..........K",
      "..........K", "..........K", "..........K", "..........K", "KKKKKKKKKKKKKKKKKKKKK",
      "..........K", "..........K", "..........K", "..........K", "..........K", "..........K",
      "..........K", "..........K", "..........K", "..........K"}},
};

const Map kIcons[] = {
    {32512, 16, 16,  // IDI_APPLICATION: a plain window
     {"", "", "", "KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK", "KBBBBBBBBBBBBBBBBBBBBBBBBBBBBBK",
      "KBBBBBBBBBBBBBBBBBBBBBBBSKSKSBK", "KBBBBBBBBBBBBBBBBBBBBBBBBBBBBBK", "KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK",
      "KWWWWWWWWWWWWWWWWWWWWWWWWWWWWWK", "KWWWWWWWWWWWWWWWWWWWWWWWWWWWWWK", "KWWWWWWWWWWWWWWWWWWWWWWWWWWWWWK",
      "KWWWWWWWWWWWWWWWWWWWWWWWWWWWWWK", "KWWWWWWWWWWWWWWWWWWWWWWWWWWWWWK", "KWWWWWWWWWWWWWWWWWWWWWWWWWWWWWK",
      "KWWWWWWWWWWWWWWWWWWWWWWWWWWWWWK", "KWWWWWWWWWWWWWWWWWWWWWWWWWWWWWK", "KWWWWWWWWWWWWWWWWWWWWWWWWWWWWWK",
      "KWWWWWWWWWWWWWWWWWWWWWWWWWWWWWK", "KWWWWWWWWWWWWWWWWWWWWWWWWWWWWWK", "KWWWWWWWWWWWWWWWWWWWWWWWWWWWWWK",
      "KWWWWWWWWWWWWWWWWWWWWWWWWWWWWWK", "KWWWWWWWWWWWWWWWWWWWWWWWWWWWWWK", "KWWWWWWWWWWWWWWWWWWWWWWWWWWWWWK",
      "KWWWWWWWWWWWWWWWWWWWWWWWWWWWWWK", "KWWWWWWWWWWWWWWWWWWWWWWWWWWWWWK", "KWWWWWWWWWWWWWWWWWWWWWWWWWWWWWK",
      "KWWWWWWWWWWWWWWWWWWWWWWWWWWWWWK", "KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK"}},
};

IconImage render(const Map& map, bool cursor) {
  IconImage image;
  image.width = image.height = 32;
  image.isCursor = cursor;
  image.hotspot = {map.hotspotX, map.hotspotY};
  image.andMask.assign(32 * 32, 1);
  image.xorColor.assign(32 * 32, 0);
  for (int y = 0; y < 32; ++y) {
    const char* row = map.rows[y];
    if (!row) break;
    for (int x = 0; x < 32 && row[x]; ++x) {
      uint32_t colour;
      switch (row[x]) {
        case 'K': colour = 0x000000; break;
        case 'W': colour = 0xFFFFFF; break;
        case 'B': colour = 0x000080; break;
        case 'S': colour = 0xC0C0C0; break;
        default: continue;
      }
      image.andMask[y * 32 + x] = 0;
      image.xorColor[y * 32 + x] = colour;
    }
  }
  return image;
}

}  // namespace

std::optional<IconImage> systemCursorImage(uint16_t id) {
  for (const Map& m : kCursors)
    if (m.id == id) return render(m, true);
  return std::nullopt;
}

std::optional<IconImage> systemIconImage(uint16_t id) {
  for (const Map& m : kIcons)
    if (m.id == id) return render(m, false);
  return std::nullopt;
}

}  // namespace tw::res
