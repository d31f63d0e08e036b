// The non-client area: hit testing and drawing in the classic look.
#include "gdi/ui_font.h"
#include "user/frame_theme.h"
#include "user/user_internal.h"

namespace tw::user {
namespace {

HBRUSH sys(int color) { return reinterpret_cast<HBRUSH>(static_cast<intptr_t>(color + 1)); }

void fill(HDC dc, const Rect& r, int color) {
  if (r.empty()) return;
  RECT rc{r.left, r.top, r.right, r.bottom};
  FillRect(dc, &rc, sys(color));
}

// A ring of width `width` just inside r.
void ring(HDC dc, const Rect& r, int width, int color) {
  if (width <= 0) return;
  fill(dc, {r.left, r.top, r.right, r.top + width}, color);
  fill(dc, {r.left, r.bottom - width, r.right, r.bottom}, color);
  fill(dc, {r.left, r.top + width, r.left + width, r.bottom - width}, color);
  fill(dc, {r.right - width, r.top + width, r.right, r.bottom - width}, color);
}

enum class Glyph { Close, Minimize, Maximize };

void glyph(HDC dc, Glyph g, int x, int y, int color) {
  switch (g) {
    case Glyph::Close:  // two diagonals, two pixels wide, 8 by 7
      for (int i = 0; i < 7; ++i) {
        fill(dc, Rect::fromSize(x + i, y + i, 2, 1), color);
        fill(dc, Rect::fromSize(x + 6 - i, y + i, 2, 1), color);
      }
      break;
    case Glyph::Minimize:  // a bar at the bottom
      fill(dc, Rect::fromSize(x + 1, y + 6, 6, 2), color);
      break;
    case Glyph::Maximize:  // a window with a thick top
      fill(dc, Rect::fromSize(x, y - 1, 9, 2), color);
      fill(dc, Rect::fromSize(x, y + 1, 1, 7), color);
      fill(dc, Rect::fromSize(x + 8, y + 1, 1, 7), color);
      fill(dc, Rect::fromSize(x, y + 7, 9, 1), color);
      break;
  }
}

void captionButton(HDC dc, const Rect& r, Glyph g, bool pushed, bool enabled) {
  if (r.empty()) return;
  fill(dc, r, COLOR_3DFACE);
  RECT rc{r.left, r.top, r.right, r.bottom};
  DrawEdge(dc, &rc, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  int x = r.left + 4 + (pushed ? 1 : 0), y = r.top + 3 + (pushed ? 1 : 0);
  if (g == Glyph::Maximize) x -= 1, y += 1;
  if (enabled) {
    glyph(dc, g, x, y, COLOR_BTNTEXT);
  } else {
    glyph(dc, g, x + 1, y + 1, COLOR_3DHILIGHT);
    glyph(dc, g, x, y, COLOR_3DSHADOW);
  }
}

void drawTitle(HDC dc, Window* w, const FrameLayout& f) {
  int left = f.icon.empty() ? f.captionBar.left + 2 : f.icon.right + 2;
  int right = (!f.minBox.empty() ? f.minBox.left : !f.closeBox.empty() ? f.closeBox.left
                                                                        : f.captionBar.right) - 2;
  if (right <= left || w->text.empty()) return;
  int saved = SaveDC(dc);
  IntersectClipRect(dc, left, f.captionBar.top, right, f.captionBar.bottom);
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(w->active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  int y = f.captionBar.top + (f.captionBar.height() - uiFont().metrics().height) / 2;
  int n = static_cast<int>(w->text.size());
  // Bold, the classic caption's weight, by drawing the face twice.
  TextOutA(dc, left, y, w->text.c_str(), n);
  TextOutA(dc, left + 1, y, w->text.c_str(), n);
  RestoreDC(dc, saved);
}

}  // namespace

LRESULT frameHitTest(Window* w, Point screenPoint) {
  Point o = windowOriginOnScreen(w);
  FrameLayout f = FrameTheme::layout(w->style, w->exStyle, w->menu != nullptr, w->size());
  return FrameTheme::hitTest(f, w->style, w->size(), {screenPoint.x - o.x, screenPoint.y - o.y});
}

void drawFrame(HWND hwnd) {
  Window* w = findWindow(hwnd);
  if (!w || !reallyVisible(w)) return;
  FrameLayout f = FrameTheme::layout(w->style, w->exStyle, w->menu != nullptr, w->size());
  Rect whole{0, 0, w->rect.width(), w->rect.height()};
  if (f.client == whole) return;
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  Rect inner = whole;
  if (f.border == 1) {
    ring(dc, whole, 1, COLOR_WINDOWFRAME);
  } else if (f.border >= 2) {
    RECT rc{whole.left, whole.top, whole.right, whole.bottom};
    DrawEdge(dc, &rc, EDGE_RAISED, BF_RECT);
    Rect rest{2, 2, whole.right - 2, whole.bottom - 2};
    int fillColor = (w->style & WS_THICKFRAME)
                        ? (w->active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                        : COLOR_3DFACE;
    ring(dc, rest, f.border - 2, fillColor);
  }
  inner = {f.border, f.border, whole.right - f.border, whole.bottom - f.border};
  if (f.caption) {
    fill(dc, f.captionBar, w->active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    fill(dc, {inner.left, f.captionBar.bottom, inner.right, f.captionBar.bottom + 1}, COLOR_3DFACE);
    if (!f.icon.empty()) {
      HICON icon = w->cls->iconSm ? w->cls->iconSm : w->cls->icon;
      if (icon)
        DrawIconEx(dc, f.icon.left, f.icon.top, icon, FrameTheme::kSmallIcon,
                   FrameTheme::kSmallIcon, 0, nullptr, DI_NORMAL);
    }
    drawTitle(dc, w, f);
    int pushed = pushedCaptionButton(hwnd);
    captionButton(dc, f.closeBox, Glyph::Close, pushed == HTCLOSE, true);
    captionButton(dc, f.maxBox, Glyph::Maximize, pushed == HTMAXBUTTON, f.maxEnabled);
    captionButton(dc, f.minBox, Glyph::Minimize, pushed == HTMINBUTTON, f.minEnabled);
  }
  if (f.menuBar) drawMenuBar(hwnd, dc, -2);
  if (f.edge) {
    Rect e{f.client.left - f.edge, f.client.top - f.edge, f.client.right + f.edge,
           f.client.bottom + f.edge};
    RECT rc{e.left, e.top, e.right, e.bottom};
    if (w->exStyle & WS_EX_CLIENTEDGE) {
      DrawEdge(dc, &rc, EDGE_SUNKEN, BF_RECT);
      if (w->exStyle & WS_EX_STATICEDGE) {
        RECT in{rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2};
        DrawEdge(dc, &in, BDR_SUNKENOUTER, BF_RECT);
      }
    } else {
      DrawEdge(dc, &rc, BDR_SUNKENOUTER, BF_RECT);
    }
  }
  ReleaseDC(hwnd, dc);
}

}  // namespace tw::user
