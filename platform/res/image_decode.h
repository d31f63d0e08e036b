// Decoders for the images of resources and their files: device-independent
// bitmaps (BITMAPINFOHEADER, 1, 4, 8, 24 or 32 bits per pixel, uncompressed,
// rows bottom-up or top-down), icon and cursor images (a DIB of twice the
// height holding the XOR image and the AND mask), and .bmp, .ico and .cur
// files. Every length and offset is checked against the bytes given: a
// truncated or inconsistent image is refused (nullopt), never read past.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gdi/icon_image.h"
#include "gdi/surface.h"

namespace tw::res {

// A DIB as RT_BITMAP holds it: header, colour table, bits.
std::optional<Surface> decodeDib(std::span<const uint8_t> dib);

// An RT_ICON image, or an RT_CURSOR image without its leading hotspot.
std::optional<IconImage> decodeIconDib(std::span<const uint8_t> dib);

// An RT_CURSOR resource: the hotspot (two WORDs), then the image.
std::optional<IconImage> decodeCursorResource(std::span<const uint8_t> data);

// Whether an RT_ICON (or RT_CURSOR) resource decodes, found from its header
// and sizes alone: where it does, decoding it cannot fail.
bool iconResourceFits(std::span<const uint8_t> data, bool cursor);

// A .bmp file: the 14-byte file header, then a DIB.
std::optional<Surface> decodeBmpFile(std::span<const uint8_t> file);

// The images of an .ico or .cur file, in the file's order; cursors with the
// hotspots of their directory entries.
std::optional<std::vector<IconImage>> decodeIconFile(std::span<const uint8_t> file);

// The entry of an RT_GROUP_ICON / RT_GROUP_CURSOR directory.
struct GroupEntry {
  int width = 0;
  int height = 0;  // of the image (cursor directories store twice this)
  int bitCount = 0;
  uint16_t id = 0;
};
std::optional<std::vector<GroupEntry>> decodeGroup(std::span<const uint8_t> data, bool cursor);

// The image of a group that suits a desired size best: the nearest in size,
// then the deepest colour.
const GroupEntry* bestEntry(const std::vector<GroupEntry>& entries, int width, int height);

// Nearest-neighbour scaling, as the system scales an icon to the size it is
// loaded at; the hotspot moves with it. An image already of that size is
// handed back as it is, not copied.
IconImage scaleIcon(IconImage image, int width, int height);

}  // namespace tw::res
