// The "COMBOBOX" class as a drop-down list (CBS_DROPDOWNLIST): a field that
// shows the selected string, a button, and a list that drops down in a popup
// window of class "ComboLBox" below the field.
//
// As in Windows, the height a combo box is created with is the height of the
// field and its dropped list together; the window itself is resized to the
// field, and the rest is kept for the list.
#include <algorithm>
#include <cstring>

#include "controls/context.h"
#include "controls/control_util.h"
#include "controls/controls.h"
#include "controls/item_list.h"

namespace tw::controls {
namespace {

class ComboBox : public Control {
 public:
  ComboBox(HWND hwnd, const CREATESTRUCTA& cs) : Control(hwnd), droppedHeight_(cs.cy) {}
  LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // What the drop-down list shows and reports.
  const ItemList& items() const { return items_; }
  int hover() const { return hover_; }
  void setHover(int index);
  int rowHeight() const;
  HFONT font() const { return font_; }
  bool dropped() const { return dropped_; }
  void closeUp(bool accept);

 private:
  int fieldHeight() const { return rowHeight() + 8; }
  void fitHeight();
  void dropDown();
  void select(int index, bool notify);
  void onKey(WPARAM vk);
  void paint();

  ItemList items_;
  TypedCharacter typed_;  // a character beyond ASCII being typed, for the search
  int selected_ = -1;
  int hover_ = -1;
  int droppedHeight_;
  int itemHeight_ = 0;
  HFONT font_ = nullptr;
  bool focused_ = false;
  bool dropped_ = false;
  HWND list_ = nullptr;
};

// The popup list of a dropped combo box. It holds the mouse capture while
// it is shown: a release over a row picks it, a press outside closes it.
class ComboList : public Control {
 public:
  ComboList(HWND hwnd, const CREATESTRUCTA& cs)
      : Control(hwnd), combo_(static_cast<HWND>(cs.lpCreateParams)) {}
  LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  ComboBox* combo() const { return context().get<ComboBox>(combo_); }
  int indexAt(POINT p) const;
  HWND combo_;
};

int ComboBox::rowHeight() const {
  if (itemHeight_ > 0) return itemHeight_;
  TextMeasure m(hwnd_, font_);
  return std::max(1, m.lineHeight());
}

void ComboBox::fitHeight() {
  RECT r;
  GetWindowRect(hwnd_, &r);
  if (r.bottom - r.top == fieldHeight()) return;
  SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, fieldHeight(),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ComboBox::setHover(int index) {
  if (index == hover_ || !items_.valid(index)) return;
  hover_ = index;
  if (list_) InvalidateRect(list_, nullptr, FALSE);
}

void ComboBox::select(int index, bool notify) {
  if (index == selected_) return;
  selected_ = items_.valid(index) ? index : -1;
  InvalidateRect(hwnd_, nullptr, FALSE);
  if (notify) notifyParent(hwnd_, CBN_SELCHANGE);
}

void ComboBox::dropDown() {
  if (dropped_) return;
  notifyParent(hwnd_, CBN_DROPDOWN);
  RECT field;
  GetWindowRect(hwnd_, &field);
  int rows = std::max(1, (droppedHeight_ - fieldHeight()) / rowHeight());
  rows = std::clamp(items_.count(), 1, rows);
  int height = rows * rowHeight() + 2;
  int x = field.left, y = field.bottom;
  if (y + height > GetSystemMetrics(SM_CYSCREEN) && field.top - height >= 0) y = field.top - height;
  hover_ = selected_;
  dropped_ = true;
  HWND top = hwnd_;
  while (GetWindowLongA(top, GWL_STYLE) & WS_CHILD) top = GetParent(top);
  list_ = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kComboListClass, "", WS_POPUP | WS_BORDER, x, y,
                          field.right - field.left, height, top, nullptr, GetModuleHandleA(nullptr), hwnd_);
  if (!list_) {
    dropped_ = false;
    return;
  }
  SetWindowPos(list_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  SetCapture(list_);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void ComboBox::closeUp(bool accept) {
  if (!dropped_) return;
  dropped_ = false;
  HWND list = list_;
  list_ = nullptr;
  if (GetCapture() == list) ReleaseCapture();
  if (list) DestroyWindow(list);
  InvalidateRect(hwnd_, nullptr, FALSE);
  bool change = accept && items_.valid(hover_) && hover_ != selected_;
  notifyParent(hwnd_, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
  notifyParent(hwnd_, CBN_CLOSEUP);
  if (change) select(hover_, true);
}

void ComboBox::onKey(WPARAM vk) {
  if (dropped_) {
    switch (vk) {
      case VK_UP: setHover(std::max(0, hover_ - 1)); break;
      case VK_DOWN: setHover(std::min(items_.count() - 1, hover_ + 1)); break;
      case VK_HOME: setHover(0); break;
      case VK_END: setHover(items_.count() - 1); break;
      case VK_RETURN:
      case VK_F4: closeUp(true); break;
      case VK_ESCAPE: closeUp(false); break;
      default: break;
    }
    return;
  }
  if (items_.count() == 0) return;
  int from = selected_;
  switch (vk) {
    case VK_UP:
    case VK_LEFT: select(std::max(0, from - 1), true); break;
    case VK_DOWN:
    case VK_RIGHT: select(from < 0 ? 0 : std::min(items_.count() - 1, from + 1), true); break;
    case VK_HOME:
    case VK_PRIOR: select(0, true); break;
    case VK_END:
    case VK_NEXT: select(items_.count() - 1, true); break;
    case VK_F4: dropDown(); break;
    default: break;
  }
}

void ComboBox::paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(hwnd_, &client);
  RECT inner = client;
  DrawEdge(dc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  HBRUSH back = parentColors(hwnd_, dc, WM_CTLCOLOREDIT);
  int buttonW = std::min<int>(GetSystemMetrics(SM_CXVSCROLL), inner.right - inner.left);
  RECT button{inner.right - buttonW, inner.top, inner.right, inner.bottom};
  RECT field{inner.left, inner.top, button.left, inner.bottom};
  FillRect(dc, &field, back);
  bool enabled = IsWindowEnabled(hwnd_);

  RECT text = field;
  InflateRect(&text, -1, -1);
  bool highlight = focused_ && !dropped_ && enabled;
  if (highlight) {
    FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else if (!enabled) {
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  }
  if (items_.valid(selected_)) {
    Selected f(dc, effectiveFont(font_));
    int mode = SetBkMode(dc, TRANSPARENT);
    RECT cell = text;
    cell.left += 2;
    const std::string& s = items_.at(selected_).text;
    DrawTextA(dc, s.c_str(), static_cast<int>(s.size()), &cell, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SetBkMode(dc, mode);
  }
  if (focused_ && !dropped_) DrawFocusRect(dc, &text);

  FillRect(dc, &button, GetSysColorBrush(COLOR_3DFACE));
  RECT edge = button;
  if (dropped_) FrameRect(dc, &edge, GetSysColorBrush(COLOR_3DSHADOW));
  else DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT | BF_SOFT);
  int shift = dropped_ ? 1 : 0;
  COLORREF arrow = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  int cx = (button.left + button.right) / 2 + shift - 1;
  int cy = (button.top + button.bottom) / 2 - 2 + shift;
  for (int row = 0; row < 4; ++row)
    for (int x = cx - (3 - row); x <= cx + (3 - row); ++x) SetPixel(dc, x, cy + row, arrow);
  EndPaint(hwnd_, &ps);
}

LRESULT ComboBox::handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: fitHeight(); return 0;
    case WM_PAINT: paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFOCUS:
      focused_ = true;
      InvalidateRect(hwnd_, nullptr, FALSE);
      notifyParent(hwnd_, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      closeUp(false);
      focused_ = false;
      InvalidateRect(hwnd_, nullptr, FALSE);
      notifyParent(hwnd_, CBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (GetFocus() != hwnd_) SetFocus(hwnd_);
      if (dropped_) closeUp(false);
      else dropDown();
      return 0;
    case WM_KEYDOWN: onKey(wParam); return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_DOWN || wParam == VK_UP) {
        if (dropped_) closeUp(true);
        else dropDown();
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam > ' ' && wParam < 256) {
        // The first item that starts with the character typed, beyond
        // ASCII once all its bytes have come.
        std::string s(1, static_cast<char>(wParam));
        if (wParam >= 0x80) s = typed_.add(static_cast<unsigned char>(wParam));
        else typed_.reset();
        if (s.empty()) return 0;
        int found = items_.find(s.c_str(), dropped_ ? hover_ : selected_, false);
        if (found >= 0) {
          if (dropped_) setHover(found);
          else select(found, true);
        }
      }
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      const MSG* m = reinterpret_cast<const MSG*>(lParam);
      if (dropped_ && m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
        code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_ENABLE:
      if (!wParam) closeUp(false);
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      fitHeight();
      if (LOWORD(lParam)) InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_GETTEXT: {
      char* buffer = reinterpret_cast<char*>(lParam);
      int max = static_cast<int>(wParam);
      if (!buffer || max <= 0) return 0;
      std::string s = items_.valid(selected_) ? items_.at(selected_).text : std::string();
      int n = std::min<int>(static_cast<int>(s.size()), max - 1);
      std::memcpy(buffer, s.data(), n);
      buffer[n] = '\0';
      return n;
    }
    case WM_GETTEXTLENGTH:
      return items_.valid(selected_) ? static_cast<LRESULT>(items_.at(selected_).text.size()) : 0;
    case WM_DESTROY: closeUp(false); break;

    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      const char* s = reinterpret_cast<const char*>(lParam);
      int index = msg == CB_ADDSTRING ? items_.add(s, (windowStyle(hwnd_) & CBS_SORT) != 0)
                                      : items_.insert(static_cast<int>(wParam), s);
      if (index < 0) return CB_ERR;
      if (selected_ >= index) ++selected_;
      return index;
    }
    case CB_DELETESTRING: {
      int index = static_cast<int>(wParam);
      if (!items_.erase(index)) return CB_ERR;
      if (selected_ == index) selected_ = -1;
      else if (selected_ > index) --selected_;
      InvalidateRect(hwnd_, nullptr, FALSE);
      return items_.count();
    }
    case CB_RESETCONTENT:
      closeUp(false);
      items_.clear();
      selected_ = hover_ = -1;
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case CB_GETCOUNT: return items_.count();
    case CB_GETCURSEL: return selected_;
    case CB_SETCURSEL: {
      int index = static_cast<int>(wParam);
      select(index, false);
      hover_ = selected_;
      return items_.valid(index) ? index : CB_ERR;
    }
    case CB_GETLBTEXT: return copyItemText(items_, static_cast<int>(wParam), reinterpret_cast<char*>(lParam));
    case CB_GETLBTEXTLEN: return copyItemText(items_, static_cast<int>(wParam), nullptr);
    case CB_GETITEMDATA: {
      int index = static_cast<int>(wParam);
      return items_.valid(index) ? items_.at(index).data : CB_ERR;
    }
    case CB_SETITEMDATA: {
      int index = static_cast<int>(wParam);
      if (!items_.valid(index)) return CB_ERR;
      items_.at(index).data = lParam;
      return 0;
    }
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT: {
      int found = items_.find(reinterpret_cast<const char*>(lParam), static_cast<int>(wParam),
                              msg == CB_FINDSTRINGEXACT);
      return found >= 0 ? found : CB_ERR;
    }
    case CB_SELECTSTRING: {
      int found = items_.find(reinterpret_cast<const char*>(lParam), static_cast<int>(wParam), false);
      if (found < 0) return CB_ERR;
      select(found, false);
      return found;
    }
    case CB_SHOWDROPDOWN:
      if (wParam) dropDown();
      else closeUp(false);
      return TRUE;
    case CB_GETDROPPEDSTATE: return dropped_;
    case CB_GETITEMHEIGHT: return static_cast<int>(wParam) == -1 ? fieldHeight() - 6 : rowHeight();
    case CB_SETITEMHEIGHT:
      if (LOWORD(lParam) == 0) return CB_ERR;
      if (static_cast<int>(wParam) != -1) itemHeight_ = LOWORD(lParam);
      fitHeight();
      return 0;
    case CB_GETDROPPEDCONTROLRECT: {
      RECT* out = reinterpret_cast<RECT*>(lParam);
      if (!out) return CB_ERR;
      GetWindowRect(hwnd_, out);
      out->bottom = out->top + droppedHeight_;
      return TRUE;
    }
    default: break;
  }
  return DefWindowProcA(hwnd_, msg, wParam, lParam);
}

int ComboList::indexAt(POINT p) const {
  ComboBox* c = combo();
  if (!c) return -1;
  RECT client;
  GetClientRect(hwnd_, &client);
  if (!PtInRect(&client, p)) return -1;
  int index = p.y / c->rowHeight();
  return c->items().valid(index) ? index : -1;
}

LRESULT ComboList::handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  ComboBox* c = combo();
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      if (!dc) return 0;
      RECT client;
      GetClientRect(hwnd_, &client);
      HBRUSH back = c ? parentColors(combo_, dc, WM_CTLCOLORLISTBOX) : GetSysColorBrush(COLOR_WINDOW);
      FillRect(dc, &client, back);
      if (c) {
        Selected f(dc, effectiveFont(c->font()));
        paintRows(dc, c->items(), client, 0, c->rowHeight(), c->hover(), c->hover(), false);
      }
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_MOUSEMOVE: {
      int index = indexAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (c && index >= 0) c->setHover(index);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (c && indexAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) < 0) c->closeUp(false);
      return 0;
    case WM_LBUTTONUP: {
      int index = indexAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (c && index >= 0) {
        c->setHover(index);
        c->closeUp(true);
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (c && c->dropped()) c->closeUp(false);
      return 0;
    default: break;
  }
  return DefWindowProcA(hwnd_, msg, wParam, lParam);
}

}  // namespace

void registerComboBox() {
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = controlWindowProc<ComboBox>;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kComboBoxClass;
  RegisterClassA(&wc);

  WNDCLASSA list{};
  list.style = CS_SAVEBITS | CS_GLOBALCLASS;
  list.lpfnWndProc = controlWindowProc<ComboList>;
  list.hInstance = GetModuleHandleA(nullptr);
  list.lpszClassName = kComboListClass;
  RegisterClassA(&list);
}

}  // namespace tw::controls
