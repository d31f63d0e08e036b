// X cursors made from cursor images, each made once. Images are matched by
// content rather than by address, so an image freed and another allocated
// in its place cannot bring back the wrong cursor.
#pragma once

#include <cstddef>
#include <vector>

#include "display/x11/connection.h"
#include "gdi/icon_image.h"

namespace tw::display::x11 {

class CursorCache {
 public:
  explicit CursorCache(Connection& c) : conn_(c) {}
  ~CursorCache();
  CursorCache(const CursorCache&) = delete;
  CursorCache& operator=(const CursorCache&) = delete;

  // Null gives the desktop's arrow: none (0), which shows the cursor of
  // the root window (the one the desktop chose).
  xcb_cursor_t get(const IconImage* image);

 private:
  xcb_cursor_t make(const IconImage& image);
  // A depth-1 pixmap holding bits (XBM layout: rows padded to whole bytes,
  // least significant bit first) in the server's bitmap layout; 0 where
  // the server's layout is not one we write.
  xcb_pixmap_t bitmap(const std::vector<uint8_t>& bits, int width, int height);

  struct Made {
    IconImage image;  // a copy: the caller's may be freed or change
    xcb_cursor_t cursor;
  };
  Connection& conn_;
  std::vector<Made> made_;
  const IconImage* lastAsked_ = nullptr;
  size_t lastIndex_ = 0;
};

}  // namespace tw::display::x11
