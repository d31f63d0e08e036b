// The "STATIC" class: text (SS_LEFT, SS_CENTER, SS_RIGHT, SS_LEFTNOWORDWRAP,
// SS_SIMPLE), icons and bitmaps, and the plain rectangles and etched lines.
//
// An SS_ICON static names its icon by its window text, "#107" or a name,
// loaded from the instance the window was created with, and sizes itself to
// the icon as Windows does.
#include <cstdlib>
#include <string>

#include "controls/context.h"
#include "controls/control_util.h"
#include "controls/controls.h"

namespace tw::controls {
namespace {

// The resource a static's creation text names: an ordinal or a name.
LPCSTR resourceName(LPCSTR text, std::string& storage) {
  if (!text) return nullptr;
  // An ordinal passed as a pointer is not an address and must not be read, so this comes before
  // any look at the characters.
  if (IS_INTRESOURCE(text)) return text;
  // Unsigned bytes keep values from 0x80 up from turning negative in the test and the shift.
  const unsigned char* u = reinterpret_cast<const unsigned char*>(text);
  // A 0xFF byte marks an ordinal, low byte first: FF 6B 00 is 107.
  if (u[0] == 0xFF) return MAKEINTRESOURCEA(u[1] | (u[2] << 8));
  if (text[0] == '#') {
    char* end = nullptr;
    long id = std::strtol(text + 1, &end, 10);
    // The whole rest must be a decimal number from 0 to 65535: "#107" is ordinal 107, while "#12a"
    // is looked up as a name.
    if (end != text + 1 && *end == '\0' && id >= 0 && id <= 0xFFFF) return MAKEINTRESOURCEA(id);
  }
  if (!*text) return nullptr;
  // The returned pointer refers to storage, so the caller has to keep that string alive and
  // unchanged while it uses the name.
  storage = text;
  return storage.c_str();
}

SIZE iconSize(HICON icon) {
  // The system icon size is the answer whenever the icon or its bitmaps cannot be read.
  SIZE s{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info)) return s;
  BITMAP bm{};
  if (info.hbmColor && GetObjectA(info.hbmColor, sizeof bm, &bm)) {
    s = {bm.bmWidth, bm.bmHeight};
  } else if (info.hbmMask && GetObjectA(info.hbmMask, sizeof bm, &bm)) {
    // An icon without a colour bitmap keeps its two masks one above the other, so a 32 x 64 mask
    // means a 32 x 32 icon.
    s = {bm.bmWidth, bm.bmHeight / 2};
  }
  // GetIconInfo hands out new bitmaps that the caller must delete; iconSize() runs on each icon
  // paint, so they would pile up.
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return s;
}

// Holds at most one icon and one bitmap, while the window style decides which of them is sized and
// drawn. A handle of the other kind set by STM_SETIMAGE is stored but not shown.
class Static : public Control {
 public:
  Static(HWND hwnd, const CREATESTRUCTA& cs) : Control(hwnd) {
    DWORD type = static_cast<DWORD>(cs.style) & SS_TYPEMASK;
    std::string storage;
    // The image is loaded here from the creation text, because WM_NCCREATE replaces that text with
    // an empty string for image types.
    LPCSTR name = resourceName(cs.lpszName, storage);
    if (type == SS_ICON && name) {
      icon_ = LoadIconA(cs.hInstance, name);
      // With no instance the name is looked up among the system's icons, so "#32512" finds
      // IDI_APPLICATION.
      if (!icon_) icon_ = LoadIconA(nullptr, name);
    } else if (type == SS_BITMAP && name) {
      bitmap_ = LoadBitmapA(cs.hInstance, name);
    }
  }
  LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  DWORD type() const { return windowStyle(hwnd_) & SS_TYPEMASK; }
  void fitToImage();
  void paint();

  HFONT font_ = nullptr;
  HICON icon_ = nullptr;
  HBITMAP bitmap_ = nullptr;
};

// Run on creation and after each change of image. With SS_CENTERIMAGE or SS_REALSIZECONTROL, with
// a type other than icon or bitmap, or with no image loaded, the window keeps its size.
void Static::fitToImage() {
  DWORD st = windowStyle(hwnd_);
  if (st & (SS_CENTERIMAGE | SS_REALSIZECONTROL)) return;
  SIZE s{0, 0};
  if (type() == SS_ICON && icon_) {
    s = iconSize(icon_);
  } else if (type() == SS_BITMAP && bitmap_) {
    BITMAP bm{};
    if (!GetObjectA(bitmap_, sizeof bm, &bm)) return;
    s = {bm.bmWidth, bm.bmHeight};
  } else {
    return;
  }
  // The window keeps its frame (a client edge, a border) around the image.
  RECT outer, client;
  GetWindowRect(hwnd_, &outer);
  GetClientRect(hwnd_, &client);
  // The client origin is 0,0, so right and bottom are its width and height. With a 1-pixel border
  // on each side the extra is 2, and a 32-pixel icon gives a 34-pixel window.
  int extraX = (outer.right - outer.left) - client.right;
  int extraY = (outer.bottom - outer.top) - client.bottom;
  SetWindowPos(hwnd_, nullptr, 0, 0, s.cx + extraX, s.cy + extraY,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Static::paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  if (!dc) return;
  DWORD st = windowStyle(hwnd_);
  RECT client;
  GetClientRect(hwnd_, &client);
  DWORD t = type();
  auto solid = [&](int color, bool frameOnly) {
    HBRUSH b = GetSysColorBrush(color);
    if (frameOnly) FrameRect(dc, &client, b);
    else FillRect(dc, &client, b);
  };
  switch (t) {
    case SS_BLACKRECT: solid(COLOR_WINDOWFRAME, false); break;
    case SS_GRAYRECT: solid(COLOR_BACKGROUND, false); break;
    case SS_WHITERECT: solid(COLOR_WINDOW, false); break;
    case SS_BLACKFRAME: solid(COLOR_WINDOWFRAME, true); break;
    case SS_GRAYFRAME: solid(COLOR_BACKGROUND, true); break;
    case SS_WHITEFRAME: solid(COLOR_WINDOW, true); break;
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
    case SS_ETCHEDFRAME: {
      RECT r = client;
      UINT sides = t == SS_ETCHEDHORZ ? (BF_TOP | BF_BOTTOM) : t == SS_ETCHEDVERT ? (BF_LEFT | BF_RIGHT) : BF_RECT;
      DrawEdge(dc, &r, EDGE_ETCHED, sides);
      break;
    }
    case SS_ICON: {
      HBRUSH back = parentColors(hwnd_, dc, WM_CTLCOLORSTATIC);
      // The icon's transparent parts let this fill show through, so it has to come before
      // DrawIconEx.
      FillRect(dc, &client, back);
      if (icon_) {
        SIZE s = iconSize(icon_);
        int x = 0, y = 0;
        if (st & SS_CENTERIMAGE) {
          // Goes negative when the icon is larger than the client area, which cuts it equally on
          // both sides.
          x = (client.right - s.cx) / 2;
          y = (client.bottom - s.cy) / 2;
        }
        DrawIconEx(dc, x, y, icon_, s.cx, s.cy, 0, nullptr, DI_NORMAL);
      }
      break;
    }
    case SS_BITMAP: {
      HBRUSH back = parentColors(hwnd_, dc, WM_CTLCOLORSTATIC);
      FillRect(dc, &client, back);
      BITMAP bm{};
      if (bitmap_ && GetObjectA(bitmap_, sizeof bm, &bm)) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, bitmap_);
        int x = (st & SS_CENTERIMAGE) ? (client.right - bm.bmWidth) / 2 : 0;
        int y = (st & SS_CENTERIMAGE) ? (client.bottom - bm.bmHeight) / 2 : 0;
        BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        // The bitmap must be out of the memory DC before the DC goes, as it stays in use for later
        // paints and can be selected into only one DC at a time.
        SelectObject(mem, old);
        DeleteDC(mem);
      }
      break;
    }
    default: {
      HBRUSH back = parentColors(hwnd_, dc, WM_CTLCOLORSTATIC);
      FillRect(dc, &client, back);
      UINT format = DT_EXPANDTABS;
      switch (t) {
        case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
        case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
        case SS_LEFTNOWORDWRAP: format |= DT_LEFT; break;
        case SS_SIMPLE: format |= DT_LEFT | DT_SINGLELINE; break;
        default: format |= DT_LEFT | DT_WORDBREAK; break;
      }
      // Without this flag DrawTextA takes "&" as the mark for underlining the next character.
      if (st & SS_NOPREFIX) format |= DT_NOPREFIX;
      // DT_VCENTER works only together with DT_SINGLELINE, so centred text does not wrap even in
      // the styles that set DT_WORDBREAK above.
      if (st & SS_CENTERIMAGE) format |= DT_VCENTER | DT_SINGLELINE;
      if (st & SS_ENDELLIPSIS) format |= DT_END_ELLIPSIS;
      // Set after the parent's colours, so that a disabled label is grey whatever text colour the
      // parent chose.
      if (!IsWindowEnabled(hwnd_)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
      Selected font(dc, effectiveFont(font_));
      std::string text = windowText(hwnd_);
      DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &client, format);
      break;
    }
  }
  EndPaint(hwnd_, &ps);
}

LRESULT Static::handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE: {
      // An image static's text is the image's name, not a caption.
      CREATESTRUCTA cs = *reinterpret_cast<const CREATESTRUCTA*>(lParam);
      DWORD t = static_cast<DWORD>(cs.style) & SS_TYPEMASK;
      if (t == SS_ICON || t == SS_BITMAP) {
        // Only the local copy is changed; the creator's structure keeps its name. DefWindowProcA
        // then stores an empty window text.
        cs.lpszName = "";
        return DefWindowProcA(hwnd_, msg, wParam, reinterpret_cast<LPARAM>(&cs));
      }
      break;
    }
    case WM_CREATE: fitToImage(); return 0;
    case WM_PAINT: paint(); return 0;
    // The background is painted in paint(), in the parent's colour where the type needs it.
    case WM_ERASEBKGND: return 1;
    case WM_NCHITTEST:
      // Lets the mouse reach the window underneath, so a label without SS_NOTIFY does not block
      // clicks meant for what lies below it.
      if (!(windowStyle(hwnd_) & SS_NOTIFY)) return HTTRANSPARENT;
      break;
    case WM_LBUTTONDOWN:
      if (windowStyle(hwnd_) & SS_NOTIFY) notifyParent(hwnd_, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (windowStyle(hwnd_) & SS_NOTIFY) notifyParent(hwnd_, STN_DBLCLK);
      return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_ENABLE: InvalidateRect(hwnd_, nullptr, FALSE); return 0;
    case WM_SETTEXT: {
      // The new text has to be stored before the repaint, since paint() reads it back from the
      // window.
      LRESULT r = DefWindowProcA(hwnd_, msg, wParam, lParam);
      InvalidateRect(hwnd_, nullptr, FALSE);
      return r;
    }
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    // The icon comes in wParam here but in lParam for STM_SETIMAGE. Both return the old handle
    // without destroying it, so its release is left to the sender.
    case STM_SETICON: {
      HICON old = icon_;
      icon_ = reinterpret_cast<HICON>(wParam);
      fitToImage();
      InvalidateRect(hwnd_, nullptr, FALSE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON: return reinterpret_cast<LRESULT>(icon_);
    case STM_SETIMAGE: {
      HANDLE old = nullptr;
      // Icons and cursors share icon_, as their handles are interchangeable in Win32.
      if (wParam == IMAGE_ICON || wParam == IMAGE_CURSOR) {
        old = icon_;
        icon_ = reinterpret_cast<HICON>(lParam);
      } else if (wParam == IMAGE_BITMAP) {
        old = bitmap_;
        bitmap_ = reinterpret_cast<HBITMAP>(lParam);
      } else {
        // An unknown image type changes nothing and causes no repaint.
        return 0;
      }
      fitToImage();
      InvalidateRect(hwnd_, nullptr, FALSE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
      if (wParam == IMAGE_BITMAP) return reinterpret_cast<LRESULT>(bitmap_);
      if (wParam == IMAGE_ICON || wParam == IMAGE_CURSOR) return reinterpret_cast<LRESULT>(icon_);
      return 0;
    default: break;
  }
  return DefWindowProcA(hwnd_, msg, wParam, lParam);
}

}  // namespace

void registerStatic() {
  WNDCLASSA wc{};
  // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK, and with it STN_DBLCLK, possible.
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = controlWindowProc<Static>;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kStaticClass;
  RegisterClassA(&wc);
}

}  // namespace tw::controls
