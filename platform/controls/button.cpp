// The "BUTTON" class: push and default push buttons with text, a bitmap
// (BS_BITMAP) or an icon (BS_ICON), in the classic 3-D look or the flat look
// (BS_FLAT), and group boxes.
//
// A click is a press and a release over the button: pressed inside and
// released outside, the button springs back and nothing is sent.
#include <algorithm>
#include <iterator>
#include <string>

#include "controls/context.h"
#include "controls/control_util.h"
#include "controls/controls.h"
#include "controls/paint_memo.h"
#include "gdi/context.h"
#include "gdi/gdi_objects.h"

namespace tw::controls {
namespace {

class Button : public Control {
 public:
  Button(HWND hwnd, const CREATESTRUCTA&) : Control(hwnd) {}
  LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  DWORD type() const { return windowStyle(hwnd_) & BS_TYPEMASK; }
  bool isDefault() const { return type() == BS_DEFPUSHBUTTON; }
  void setPushed(bool pushed);
  void click();
  void cancelPress();
  void paint();
  void paintPush(HDC dc, const RECT& client);
  void paintGroupBox(HDC dc, const RECT& client);
  void drawContents(HDC dc, RECT area);
  PaintMemo::Key pushLook(const RECT& client) const;

  HFONT font_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HICON icon_ = nullptr;
  bool pushed_ = false;
  bool focused_ = false;
  bool tracking_ = false;  // the left button went down on us and is held
  bool spaceHeld_ = false;
  PaintMemo lastPaint_;
};

void Button::setPushed(bool pushed) {
  if (pushed == pushed_) return;
  pushed_ = pushed;
  InvalidateRect(hwnd_, nullptr, FALSE);
  UpdateWindow(hwnd_);
}

void Button::click() { notifyParent(hwnd_, BN_CLICKED); }

void Button::cancelPress() {
  bool hadCapture = tracking_ && GetCapture() == hwnd_;
  tracking_ = false;
  spaceHeld_ = false;
  setPushed(false);
  if (hadCapture) ReleaseCapture();
}

void Button::drawContents(HDC dc, RECT area) {
  DWORD st = windowStyle(hwnd_);
  if (pushed_) OffsetRect(&area, 1, 1);
  if ((st & BS_BITMAP) && bitmap_) {
    BITMAP bm{};
    if (GetObjectA(bitmap_, sizeof bm, &bm)) {
      int x = area.left + (area.right - area.left - bm.bmWidth) / 2;
      int y = area.top + (area.bottom - area.top - bm.bmHeight) / 2;
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, bitmap_);
      int save = SaveDC(dc);
      IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
      BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
      RestoreDC(dc, save);
      SelectObject(mem, old);
      DeleteDC(mem);
    }
    return;
  }
  if ((st & BS_ICON) && icon_) {
    int w = GetSystemMetrics(SM_CXICON), h = GetSystemMetrics(SM_CYICON);
    ICONINFO info{};
    if (GetIconInfo(icon_, &info)) {
      BITMAP bm{};
      if (info.hbmColor && GetObjectA(info.hbmColor, sizeof bm, &bm)) {
        w = bm.bmWidth;
        h = bm.bmHeight;
      } else if (info.hbmMask && GetObjectA(info.hbmMask, sizeof bm, &bm)) {
        w = bm.bmWidth;
        h = bm.bmHeight / 2;
      }
      if (info.hbmColor) DeleteObject(info.hbmColor);
      if (info.hbmMask) DeleteObject(info.hbmMask);
    }
    DrawIconEx(dc, area.left + (area.right - area.left - w) / 2,
               area.top + (area.bottom - area.top - h) / 2, icon_, w, h, 0, nullptr, DI_NORMAL);
    return;
  }
  std::string text = windowText(hwnd_);
  Selected font(dc, effectiveFont(font_));
  SetBkMode(dc, TRANSPARENT);
  UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  if (IsWindowEnabled(hwnd_)) {
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextA(dc, text.c_str(), -1, &area, format);
  } else {
    // The classic engraved look of disabled text.
    RECT lit = area;
    OffsetRect(&lit, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
    DrawTextA(dc, text.c_str(), -1, &lit, format);
    SetTextColor(dc, GetSysColor(COLOR_3DSHADOW));
    DrawTextA(dc, text.c_str(), -1, &area, format);
  }
}

void Button::paintPush(HDC dc, const RECT& client) {
  DWORD st = windowStyle(hwnd_);
  RECT r = client;
  FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
  HBRUSH frame = GetSysColorBrush(COLOR_WINDOWFRAME);
  int inset;
  if (st & BS_FLAT) {
    FrameRect(dc, &r, frame);
    if (isDefault()) {
      InflateRect(&r, -1, -1);
      FrameRect(dc, &r, frame);
    }
    inset = isDefault() ? 2 : 1;
  } else {
    if (isDefault()) {
      FrameRect(dc, &r, frame);
      InflateRect(&r, -1, -1);
    }
    if (pushed_) {
      if (!isDefault()) {
        FrameRect(dc, &r, frame);
        InflateRect(&r, -1, -1);
      }
      FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
    } else {
      RECT edge = r;
      DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT | BF_SOFT);
    }
    inset = isDefault() ? 3 : 2;
  }
  RECT area = client;
  InflateRect(&area, -inset, -inset);
  drawContents(dc, area);
  if (focused_) {
    RECT focus = client;
    int f = isDefault() ? 4 : 3;
    InflateRect(&focus, -f, -f);
    if (focus.right > focus.left && focus.bottom > focus.top) DrawFocusRect(dc, &focus);
  }
}

void Button::paintGroupBox(HDC dc, const RECT& client) {
  HBRUSH back = parentColors(hwnd_, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &client, back);
  Selected font(dc, effectiveFont(font_));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  RECT frame = client;
  frame.top += tm.tmHeight / 2;
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  std::string text = windowText(hwnd_);
  if (!text.empty()) {
    RECT label{client.left + 8, client.top, client.right - 8, client.top + tm.tmHeight};
    RECT measure = label;
    DrawTextA(dc, text.c_str(), -1, &measure, DT_SINGLELINE | DT_CALCRECT);
    RECT gap{label.left - 2, label.top, std::min<LONG>(measure.right + 2, client.right - 6), label.bottom};
    FillRect(dc, &gap, back);
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text.c_str(), -1, &label, DT_SINGLELINE | DT_LEFT);
  }
}

// Everything a push button's look is drawn from. Empty when its image is
// too large to be worth comparing.
PaintMemo::Key Button::pushLook(const RECT& client) const {
  // The text is drawn only where there is no image to draw.
  const DWORD style = windowStyle(hwnd_);
  const bool imageShown = ((style & BS_BITMAP) && bitmap_) || ((style & BS_ICON) && icon_);
  const std::string text = imageShown ? std::string() : windowText(hwnd_);
  constexpr int kColors = COLOR_MENUBAR - COLOR_SCROLLBAR + 1;
  uint32_t fixed[13 + kColors];
  auto handle = [&fixed](int at, const void* h) {
    const auto v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h));
    fixed[at] = static_cast<uint32_t>(v);
    fixed[at + 1] = static_cast<uint32_t>(v >> 32);
  };
  fixed[0] = static_cast<uint32_t>(client.right - client.left);
  fixed[1] = static_cast<uint32_t>(client.bottom - client.top);
  fixed[2] = style;
  fixed[3] = (pushed_ ? 1u : 0u) | (focused_ ? 2u : 0u) | (IsWindowEnabled(hwnd_) ? 4u : 0u);
  handle(4, font_);
  handle(6, bitmap_);
  handle(8, icon_);
  fixed[10] = static_cast<uint32_t>(text.size());
  const gdi::Context& gdi = gdi::Context::get();
  for (int c = 0; c < kColors; ++c) fixed[13 + c] = gdi.sysColor(COLOR_SCROLLBAR + c);
  // Asked last: the pixels it points to hold until the next GDI call.
  const Surface* image = bitmap_ ? gdi::bitmapSurface(bitmap_) : nullptr;
  if (image && static_cast<long>(image->width()) * image->height() > 64 * 64) return {};
  fixed[11] = image ? static_cast<uint32_t>(image->width()) : 0;
  fixed[12] = image ? static_cast<uint32_t>(image->height()) : 0;
  PaintMemo::Key key;
  key.reserve(std::size(fixed) + text.size() + (image ? static_cast<size_t>(image->width()) * image->height() : 0));
  key.assign(std::begin(fixed), std::end(fixed));
  key.insert(key.end(), text.begin(), text.end());
  // The image's pixels too: a program may draw into the bitmap it gave us.
  // Its rows follow each other without padding.
  if (image) key.insert(key.end(), image->data(), image->data() + static_cast<size_t>(image->width()) * image->height());
  return key;
}

void Button::paint() {
  // A push button's paint covers its client area before anything else, so
  // the same inputs draw the same pixels: when the area still shows them,
  // the repaint (which a parent's repaint brings with it) has nothing to do.
  const bool whole = PaintMemo::paintsWholeClient(hwnd_);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(hwnd_, &client);
  if (type() == BS_GROUPBOX) {
    paintGroupBox(dc, client);
  } else if (PaintMemo::Key look = pushLook(client); look.empty() || !lastPaint_.shows(hwnd_, look)) {
    paintPush(dc, client);
    if (look.empty()) lastPaint_.forget();
    else lastPaint_.keep(hwnd_, whole, std::move(look));
  }
  EndPaint(hwnd_, &ps);
}

LRESULT Button::handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_NCHITTEST:
      if (type() == BS_GROUPBOX) return HTTRANSPARENT;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (type() == BS_GROUPBOX) return 0;
      if (GetFocus() != hwnd_) SetFocus(hwnd_);
      SetCapture(hwnd_);
      tracking_ = true;
      setPushed(true);
      return 0;
    case WM_MOUSEMOVE:
      if (tracking_) {
        RECT client;
        GetClientRect(hwnd_, &client);
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        setPushed(PtInRect(&client, p) != 0);
      }
      return 0;
    case WM_LBUTTONUP:
      if (tracking_) {
        bool clicked = pushed_;
        tracking_ = false;
        setPushed(false);
        if (GetCapture() == hwnd_) ReleaseCapture();
        if (clicked) click();
      }
      return 0;
    case WM_CAPTURECHANGED:
      if (tracking_) {
        tracking_ = false;
        setPushed(false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && type() != BS_GROUPBOX) {
        if (!(lParam & (1 << 30))) {
          spaceHeld_ = true;
          setPushed(true);
        }
        return 0;
      }
      break;
    case WM_KEYUP:
      if (wParam == VK_SPACE && spaceHeld_) {
        spaceHeld_ = false;
        bool clicked = pushed_;
        setPushed(false);
        if (clicked) click();
        return 0;
      }
      break;
    case WM_SETFOCUS:
      focused_ = true;
      InvalidateRect(hwnd_, nullptr, FALSE);
      if (windowStyle(hwnd_) & BS_NOTIFY) notifyParent(hwnd_, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      focused_ = false;
      if (tracking_ || spaceHeld_) cancelPress();
      InvalidateRect(hwnd_, nullptr, FALSE);
      if (windowStyle(hwnd_) & BS_NOTIFY) notifyParent(hwnd_, BN_KILLFOCUS);
      return 0;
    case WM_GETDLGCODE:
      if (type() == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON | (isDefault() ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case WM_ENABLE:
      if (!wParam && (tracking_ || spaceHeld_)) cancelPress();
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcA(hwnd_, msg, wParam, lParam);
      InvalidateRect(hwnd_, nullptr, FALSE);
      return r;
    }
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);

    case BM_CLICK:
      if (!IsWindowEnabled(hwnd_)) return 0;
      SendMessageA(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      SendMessageA(hwnd_, WM_LBUTTONUP, 0, 0);
      return 0;
    case BM_GETSTATE:
      return (pushed_ ? BST_PUSHED : 0) | (focused_ ? BST_FOCUS : 0);
    case BM_SETSTATE:
      setPushed(wParam != 0);
      return 0;
    case BM_GETCHECK: return BST_UNCHECKED;
    case BM_SETCHECK: return 0;
    case BM_SETSTYLE: {
      LONG st = GetWindowLongA(hwnd_, GWL_STYLE);
      SetWindowLongA(hwnd_, GWL_STYLE, (st & ~BS_TYPEMASK) | (static_cast<LONG>(wParam) & BS_TYPEMASK));
      if (LOWORD(lParam)) InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    }
    case BM_SETIMAGE: {
      HANDLE old = nullptr;
      if (wParam == IMAGE_BITMAP) {
        old = bitmap_;
        bitmap_ = reinterpret_cast<HBITMAP>(lParam);
      } else if (wParam == IMAGE_ICON) {
        old = icon_;
        icon_ = reinterpret_cast<HICON>(lParam);
      } else {
        return 0;
      }
      InvalidateRect(hwnd_, nullptr, FALSE);
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
      if (wParam == IMAGE_BITMAP) return reinterpret_cast<LRESULT>(bitmap_);
      if (wParam == IMAGE_ICON) return reinterpret_cast<LRESULT>(icon_);
      return 0;
    default: break;
  }
  return DefWindowProcA(hwnd_, msg, wParam, lParam);
}

}  // namespace

void registerButton() {
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = controlWindowProc<Button>;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kButtonClass;
  RegisterClassA(&wc);
}

}  // namespace tw::controls
