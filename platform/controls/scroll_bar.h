// A vertical scroll bar drawn inside a control's client area, in the
// classic look: two arrow buttons, a dithered track and a raised thumb.
// The list box uses it to scroll its rows.
#pragma once

#include "winapi.h"

namespace tw::controls {

class VScrollBar {
 public:
  enum class Part { None, LineUp, LineDown, PageUp, PageDown, Thumb };

  // The bar occupies area; the content shows `visible` of `total` rows from `top`.
  void layout(const RECT& area, int top, int visible, int total);
  const RECT& area() const { return area_; }
  Part hitTest(POINT p) const;
  // The first row to show when the thumb is dragged to put its top at y.
  int topForThumb(int thumbTop) const;
  int thumbTop() const { return thumb_.top; }
  void paint(HDC dc) const;

 private:
  RECT area_{};
  RECT up_{}, down_{}, track_{}, thumb_{};
  int visible_ = 0, total_ = 0;
  bool active_ = false;
};

}  // namespace tw::controls
