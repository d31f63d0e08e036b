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

  // Null gives the desktop's arrow: None, which shows the cursor of the
  // root window (the one the desktop chose), so no theme is looked up.
  Cursor get(const IconImage* image);

 private:
  Cursor make(const IconImage& image);

  struct Made {
    IconImage image;  // a copy: the caller's may be freed or change
    Cursor cursor;
  };
  Connection& conn_;
  std::vector<Made> made_;
  const IconImage* lastAsked_ = nullptr;
  size_t lastIndex_ = 0;
};

}  // namespace tw::display::x11
