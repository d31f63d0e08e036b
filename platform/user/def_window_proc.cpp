// DefWindowProcA: what Windows does for a message the program leaves alone.
#include <algorithm>
#include <cstring>

#include "user/frame_theme.h"
#include "user/user_internal.h"

namespace tw::user {
namespace {

bool isButtonDown(UINT msg) {
  return msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN ||
         msg == WM_NCLBUTTONDOWN || msg == WM_NCRBUTTONDOWN || msg == WM_NCMBUTTONDOWN;
}

LRESULT setCursorDefault(Window* w, WPARAM wParam, LPARAM lParam) {
  if (w->isChild())
    if (send(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
  int hit = static_cast<short>(LOWORD(lParam));
  UINT mouseMsg = HIWORD(lParam);
  if (hit == HTERROR) {
    if (isButtonDown(mouseMsg)) MessageBeep(0);
    return FALSE;
  }
  if (hit == HTCLIENT) {
    if (!w->cls->cursor) return FALSE;
    SetCursor(w->cls->cursor);
    return TRUE;
  }
  SetCursor(arrowCursor());
  return TRUE;
}

LRESULT controlColor(UINT msg, HDC dc) {
  bool field = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
  int bk = field ? COLOR_WINDOW : COLOR_3DFACE;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(bk));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(bk));
}

void sysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  Window* w = findWindow(hwnd);
  if (!w) return;
  switch (wParam & 0xFFF0) {
    case SC_CLOSE:
      if (!(w->cls->style & CS_NOCLOSE)) send(hwnd, WM_CLOSE);
      break;
    case SC_MINIMIZE:
      if (!w->isChild()) ShowWindow(hwnd, SW_MINIMIZE);
      break;
    case SC_RESTORE:
      if (!w->isChild()) ShowWindow(hwnd, SW_RESTORE);
      break;
    case SC_MOVE:
      if ((wParam & 0x000F) == HTCAPTION) trackCaptionDrag(hwnd, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      break;
    case SC_KEYMENU:
      if (lParam == ' ')
        trackSystemMenu(hwnd, true);
      else
        trackMenuBar(hwnd, -1, true, static_cast<uint32_t>(lParam));
      break;
    case SC_MOUSEMENU:
      if ((wParam & 0x000F) == HTSYSMENU)
        trackSystemMenu(hwnd, false);
      else
        trackMenuBar(hwnd, menuBarItemAt(w, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}), false, 0);
      break;
  }
}

}  // namespace
}  // namespace tw::user

using namespace tw;
using namespace tw::user;

TW_API LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = findWindow(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return 0;
      Size outer{r->right - r->left, r->bottom - r->top};
      FrameLayout f = FrameTheme::layout(w->style, w->exStyle, w->menu != nullptr, outer);
      *r = {r->left + f.client.left, r->top + f.client.top, r->left + f.client.right,
            r->top + f.client.bottom};
      return 0;
    }
    case WM_NCHITTEST:
      return frameHitTest(w, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT:
      drawFrame(hwnd);
      return 0;
    case WM_NCACTIVATE:
      w->active = wParam != FALSE;
      // A frame already due to be painted whole (a window being shown) is
      // drawn in its new state by that paint: drawn now, it would be twice.
      if (!w->isChild() && reallyVisible(w) && !w->frameDirty) drawFrame(hwnd);
      return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !w->minimized) SetFocus(hwnd);
      return 0;
    case WM_MOUSEACTIVATE:
      if (w->isChild())
        if (LRESULT r = send(w->parent, WM_MOUSEACTIVATE, wParam, lParam)) return r;
      return MA_ACTIVATE;
    case WM_SETCURSOR:
      return setCursorDefault(w, wParam, lParam);
    case WM_ERASEBKGND: {
      HBRUSH brush = w->cls->background;
      if (!brush) return 0;
      RECT rc{0, 0, w->client.width(), w->client.height()};
      FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      w->text = text ? text : "";
      if (!w->isChild()) {
        if (w->backendId && screen()) screen()->setTitle(w->backendId, w->text);
        if (reallyVisible(w)) drawFrame(hwnd);
      }
      return TRUE;
    }
    case WM_GETTEXT: {
      char* out = reinterpret_cast<char*>(lParam);
      if (!out || wParam == 0) return 0;
      size_t n = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
      std::memcpy(out, w->text.data(), n);
      out[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_SYSCOMMAND:
      sysCommand(hwnd, wParam, lParam);
      return 0;
    case WM_NCLBUTTONDOWN: {
      HWND top = topLevelOf(hwnd);
      switch (wParam) {
        case HTCAPTION:
          send(top, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
          break;
        case HTCLOSE:
        case HTMINBUTTON:
        case HTMAXBUTTON:
          trackCaptionButton(top, static_cast<int>(wParam));
          break;
        case HTSYSMENU:
          send(top, WM_SYSCOMMAND, SC_MOUSEMENU | HTSYSMENU, lParam);
          break;
        case HTMENU:
          send(top, WM_SYSCOMMAND, SC_MOUSEMENU | HTMENU, lParam);
          break;
      }
      return 0;
    }
    case WM_NCLBUTTONDBLCLK:
      if (wParam == HTSYSMENU) send(topLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, lParam);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && (lParam & (1 << 29)))
        send(topLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSKEYUP:
      if ((wParam == VK_MENU && ctx().altAlone) ||
          (wParam == VK_F10 && !(GetKeyState(VK_SHIFT) & 0x8000) && !(GetKeyState(VK_CONTROL) & 0x8000))) {
        ctx().altAlone = false;
        send(topLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_SYSCHAR:
      if (wParam == VK_SPACE || (lParam & (1 << 29))) {
        if (wParam == VK_TAB || wParam == VK_ESCAPE) return 0;
        send(topLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
      }
      return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!pos) return 0;
      if (!(pos->flags & SWP_NOMOVE))
        send(hwnd, WM_MOVE, 0, pointParam(w->rect.left + w->client.left, w->rect.top + w->client.top));
      if (!(w = findWindow(hwnd))) return 0;
      if (!(pos->flags & SWP_NOSIZE))
        send(hwnd, WM_SIZE, w->minimized ? SIZE_MINIMIZED : SIZE_RESTORED,
             MAKELPARAM(w->client.width(), w->client.height()));
      return 0;
    }
    case WM_CANCELMODE:
      if (ctx().capture == hwnd) ReleaseCapture();
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR:
      return controlColor(msg, reinterpret_cast<HDC>(wParam));
  }
  return 0;
}
