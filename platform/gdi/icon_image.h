// The decoded form of an icon or cursor, shared by the resource loader that
// makes it, GDI that draws it (DrawIconEx), the window manager that shows it
// as the cursor and the backends that hand it to the desktop.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/geometry.h"
#include "kernel/handles.h"

namespace tw {

struct IconImage {
  int width = 0;
  int height = 0;
  bool isCursor = false;
  Point hotspot;               // cursors; icons have their centre
  // Both rows top-down, width * height entries. Drawing follows Win32: the
  // AND mask first (1 keeps the destination, 0 clears it), then the XOR image.
  // A pixel with mask 1 and colour 0 is transparent; mask 1 and colour
  // 0xFFFFFF inverts the screen; mask 0 paints the colour.
  std::vector<uint8_t> andMask;   // 0 or 1 per pixel
  std::vector<uint32_t> xorColor;  // 0x00RRGGBB per pixel
};

// What an HICON / HCURSOR names in the handle table (kind Icon).
class IconObject : public HandleObject {
 public:
  explicit IconObject(IconImage image) : image(std::move(image)) {}
  IconImage image;
};

}  // namespace tw
