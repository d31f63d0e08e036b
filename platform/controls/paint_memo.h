// What a control's last whole paint left in its client area, and the inputs
// it was drawn from. A control whose paint starts by covering its client
// area and then depends only on those inputs draws the very same pixels
// again while the inputs are the same; when its client area still shows
// them, the repaint can be left out. Children of a window without
// WS_CLIPCHILDREN are repainted with every repaint of their parent, most
// of them unchanged.
#pragma once

#include <cstdint>
#include <vector>

#include "winapi.h"

namespace tw::controls {

class PaintMemo {
 public:
  // The inputs of one paint, in any order that is the same each time.
  using Key = std::vector<uint32_t>;

  // Asked before BeginPaint: whether the whole client area is to be
  // painted, the one kind of paint whose result can be kept.
  static bool paintsWholeClient(HWND hwnd);

  // True when the client area, all of it visible, shows what the last kept
  // paint drew from the same inputs: drawing again would change nothing.
  bool shows(HWND hwnd, const Key& key) const;
  // Keeps what a whole paint just drew from key (forgets it otherwise).
  void keep(HWND hwnd, bool wholePaint, Key key);
  void forget();

 private:
  bool kept_ = false;
  Key key_;
  std::vector<uint32_t> pixels_;
};

}  // namespace tw::controls
