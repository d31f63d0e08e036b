// The decoded form of an icon or cursor, shared by the resource loader that
// makes it, GDI that draws it (DrawIconEx), the window manager that shows it
// as the cursor and the backends that hand it to the desktop.
#pragma once

#include <cstdint>
#include <functional>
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
  explicit IconObject(IconImage image) : image_(std::move(image)) {}
  // An icon whose pixels are read from its resource when first asked for:
  // a program loads more icons and cursors at start than it shows then.
  explicit IconObject(std::function<IconImage()> decode) : decode_(std::move(decode)) {}
  const IconImage& image() {
    if (decode_) {
      image_ = decode_();
      decode_ = nullptr;
    }
    return image_;
  }
  // The image at the size it was last drawn, whose pixels repeat or drop
  // the image's; a panel draws each icon at one size every time. Both
  // parts as whole pixels: drawnKeep is all ones where the mask keeps the
  // destination, drawnInk the XOR colour. Made at the first draw only, so
  // cursors and icons drawn small keep no full-size copy of their pixels.
  int drawnWidth = 0, drawnHeight = 0;
  std::vector<uint32_t> drawnKeep;
  std::vector<uint32_t> drawnInk;
  // Makes drawnKeep and drawnInk for w x h from an image with both parts;
  // cols maps each drawn column to the image's.
  void drawAt(int w, int h, const int* cols) {
    if (w == drawnWidth && h == drawnHeight) return;
    image();
    const size_t n = static_cast<size_t>(w) * h;
    drawnKeep.resize(n);
    drawnInk.resize(n);
    for (int y = 0, sy = 0, rem = 0; y < h; ++y) {
      const size_t from = static_cast<size_t>(sy) * image_.width, to = static_cast<size_t>(y) * w;
      for (int x = 0; x < w; ++x) {
        drawnKeep[to + x] = image_.andMask[from + cols[x]] ? 0xFFFFFFFFu : 0u;
        drawnInk[to + x] = image_.xorColor[from + cols[x]] & 0xFFFFFF;
      }
      for (rem += image_.height; rem >= h; rem -= h) ++sy;
    }
    drawnWidth = w;
    drawnHeight = h;
  }

 private:
  IconImage image_;
  std::function<IconImage()> decode_;
};

}  // namespace tw
