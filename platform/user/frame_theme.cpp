#include "user/frame_theme.h"

#include <algorithm>

namespace tw::user {

FrameLayout FrameTheme::layout(DWORD style, DWORD exStyle, bool hasMenu, Size outer) {
  FrameLayout f;
  const int w = outer.width, h = outer.height;
  f.caption = (style & WS_CAPTION) == WS_CAPTION;
  if (style & WS_THICKFRAME)
    f.border = kSizingFrame;
  else if (f.caption || (style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    f.border = kFixedFrame;
  else if (style & WS_BORDER)
    f.border = kBorder;
  if (exStyle & WS_EX_CLIENTEDGE) f.edge += kEdge;
  if (exStyle & WS_EX_STATICEDGE) f.edge += kBorder;

  const int b = f.border;
  int top = b;
  if (f.caption) {
    f.captionBar = {b, b, w - b, b + kCaption - 1};
    top += kCaption;
    if (style & WS_SYSMENU) {
      int by = b + 2;
      f.closeBox = Rect::fromSize(w - b - 2 - kButtonWidth, by, kButtonWidth, kButtonHeight);
      f.icon = Rect::fromSize(b + 1, b + 1, kSmallIcon, kSmallIcon);
      if (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) {
        // Both boxes show when either is asked for; the missing one is greyed.
        f.maxBox = f.closeBox.offset(-(kButtonWidth + 2), 0);
        f.minBox = f.maxBox.offset(-kButtonWidth, 0);
        f.maxEnabled = (style & WS_MAXIMIZEBOX) != 0;
        f.minEnabled = (style & WS_MINIMIZEBOX) != 0;
      }
    }
  }
  if (hasMenu && !(style & WS_CHILD)) {
    f.menuBar = true;
    f.menu = {b, top, w - b, top + kMenuBar};
    top += kMenuBar;
  }
  const int e = f.edge;
  f.client = {b + e, top + e, std::max(b + e, w - b - e), std::max(top + e, h - b - e)};
  return f;
}

int FrameTheme::hitTest(const FrameLayout& f, DWORD style, Size outer, Point p) {
  if (p.x < 0 || p.y < 0 || p.x >= outer.width || p.y >= outer.height) return HTNOWHERE;
  if (f.client.contains(p.x, p.y)) return HTCLIENT;
  if (f.caption && p.y >= f.captionBar.top && p.y < f.captionBar.top + kCaption &&
      p.x >= f.captionBar.left && p.x < f.captionBar.right) {
    if (f.closeBox.contains(p.x, p.y)) return HTCLOSE;
    if (f.maxBox.contains(p.x, p.y)) return HTMAXBUTTON;
    if (f.minBox.contains(p.x, p.y)) return HTMINBUTTON;
    if (!f.icon.empty() && p.x < f.icon.right + 1) return HTSYSMENU;
    return HTCAPTION;
  }
  if (f.menuBar && f.menu.contains(p.x, p.y)) return HTMENU;
  if (style & WS_THICKFRAME) {
    const int b = f.border;
    const int corner = b + 16;
    bool left = p.x < b, right = p.x >= outer.width - b;
    bool top = p.y < b, bottom = p.y >= outer.height - b;
    bool nearLeft = p.x < corner, nearRight = p.x >= outer.width - corner;
    bool nearTop = p.y < corner, nearBottom = p.y >= outer.height - corner;
    if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
    if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
    if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
    if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
  }
  return HTBORDER;
}

}  // namespace tw::user
