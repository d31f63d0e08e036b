/*
 * Turns a scroll position into rectangles, and pointer positions back into scroll actions.
 * layout() comes first: it stores the arrows, track and thumb that hitTest(), topForThumb() and
 * paint() read, and it has to run again when the area, top row or counts change. The bar never
 * scrolls by itself; its owner acts on the part hit or the row returned.
 */
#include "controls/scroll_bar.h"

#include <algorithm>

namespace tw::controls {
namespace {

void arrow(HDC dc, const RECT& box, bool up, bool enabled) {
  // A 7-pixel-wide solid triangle, four rows high, centred in the button.
  COLORREF color = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  int cx = (box.left + box.right) / 2;
  int cy = (box.top + box.bottom) / 2 - 2;
  for (int row = 0; row < 4; ++row) {
    // Rows of an up arrow are 1, 3, 5 and 7 pixels wide; a down arrow runs the other way.
    int half = up ? row : 3 - row;
    for (int x = cx - half; x <= cx + half; ++x) SetPixel(dc, x, cy + row, color);
  }
}

void button(HDC dc, RECT r) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
  DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_SOFT);
}

}  // namespace

void VScrollBar::layout(const RECT& area, int top, int visible, int total) {
  area_ = area;
  visible_ = visible;
  total_ = total;
  int h = area.bottom - area.top;
  int w = area.right - area.left;
  // Arrow buttons are square until the bar is lower than two of them; then they share the height
  // and leave no track.
  int arrowH = std::min(w, h / 2);
  up_ = {area.left, area.top, area.right, area.top + arrowH};
  down_ = {area.left, area.bottom - arrowH, area.right, area.bottom};
  track_ = {area.left, up_.bottom, area.right, down_.top};
  active_ = total > visible && track_.bottom > track_.top;
  thumb_ = {};
  if (!active_) return;
  int trackH = track_.bottom - track_.top;
  int thumbH = std::max(8, trackH * visible / total);
  // The 8-pixel minimum could exceed a very short track, so the thumb is cut to fit.
  thumbH = std::min(thumbH, trackH);
  int range = total - visible;
  // range is above 0 here because active_ requires total > visible. With a 100-pixel track and 5
  // of 20 rows visible, the thumb is 25 high and top 6 puts it 75 * 6 / 15 = 30 down.
  int y = track_.top + (trackH - thumbH) * std::clamp(top, 0, range) / range;
  thumb_ = {area.left, y, area.right, y + thumbH};
}

VScrollBar::Part VScrollBar::hitTest(POINT p) const {
  if (!PtInRect(&area_, p)) return Part::None;
  if (PtInRect(&up_, p)) return Part::LineUp;
  if (PtInRect(&down_, p)) return Part::LineDown;
  if (!active_) return Part::None;
  if (p.y < thumb_.top) return Part::PageUp;
  if (p.y >= thumb_.bottom) return Part::PageDown;
  return Part::Thumb;
}

int VScrollBar::topForThumb(int thumbTop) const {
  if (!active_) return 0;
  int span = (track_.bottom - track_.top) - (thumb_.bottom - thumb_.top);
  if (span <= 0) return 0;
  int range = total_ - visible_;
  int offset = std::clamp(thumbTop - static_cast<int>(track_.top), 0, span);
  // The inverse of layout(), rounded to the nearest row: with span 75 and range 15, offset 32
  // gives row 6 and 33 gives row 7.
  return (offset * range + span / 2) / span;
}

void VScrollBar::paint(HDC dc) const {
  // The classic track: a checkerboard of the highlight and face colours.
  COLORREF face = GetSysColor(COLOR_3DFACE);
  FillRect(dc, &track_, GetSysColorBrush(COLOR_3DHILIGHT));
  for (int y = track_.top; y < track_.bottom; ++y)
    for (int x = track_.left + ((track_.left + y) & 1); x < track_.right; x += 2) SetPixel(dc, x, y, face);
  button(dc, up_);
  button(dc, down_);
  arrow(dc, up_, true, active_);
  arrow(dc, down_, false, active_);
  if (active_) button(dc, thumb_);
}

}  // namespace tw::controls
