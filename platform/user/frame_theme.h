// The classic look of the non-client area, in one place: the geometry that
// both painting and hit testing use, so a pixel that shows the close box is
// the pixel that answers HTCLOSE.
#pragma once

#include "gdi/geometry.h"
#include "winapi.h"

namespace tw::user {

struct FrameLayout {
  int border = 0;    // the frame's width on each side
  int edge = 0;      // client edge inside the frame (WS_EX_CLIENTEDGE, ...)
  bool caption = false;
  bool menuBar = false;
  Rect captionBar;   // the coloured bar (without the line below it)
  Rect menu;         // the menu bar
  Rect icon;         // the small icon (system menu), empty without WS_SYSMENU
  Rect closeBox, maxBox, minBox;  // empty when absent
  bool maxEnabled = false, minEnabled = false;
  Rect client;       // relative to the window's top-left
};

struct FrameTheme {
  static constexpr int kFixedFrame = 3;   // SM_CXFIXEDFRAME, SM_CXDLGFRAME
  static constexpr int kSizingFrame = 4;  // SM_CXFRAME
  static constexpr int kBorder = 1;       // SM_CXBORDER
  static constexpr int kEdge = 2;         // SM_CXEDGE
  static constexpr int kCaption = 19;     // SM_CYCAPTION: 18 of bar and 1 of line
  static constexpr int kMenuBar = 19;     // SM_CYMENU
  static constexpr int kButtonWidth = 16;
  static constexpr int kButtonHeight = 14;
  static constexpr int kSmallIcon = 16;
  static constexpr int kMenuItemPadding = 6;  // each side of a bar item's text

  // The frame of a window of this style and outer size.
  static FrameLayout layout(DWORD style, DWORD exStyle, bool hasMenu, Size outer);
  // HT* for a point relative to the window's top-left.
  static int hitTest(const FrameLayout& f, DWORD style, Size outer, Point p);
};

}  // namespace tw::user
