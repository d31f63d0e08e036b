// The "LISTBOX" class: a single-selection list of strings, sorted with
// LBS_SORT, with a vertical scroll bar of its own when WS_VSCROLL is set and
// the rows do not fit. LBN_SELCHANGE and LBN_DBLCLK go to the parent with
// LBS_NOTIFY, for what the user does (not for LB_SETCURSEL).
#include <algorithm>

#include "controls/context.h"
#include "controls/control_util.h"
#include "controls/controls.h"
#include "controls/item_list.h"
#include "controls/scroll_bar.h"

namespace tw::controls {
namespace {

class ListBox : public Control {
 public:
  ListBox(HWND hwnd, const CREATESTRUCTA&) : Control(hwnd) {}
  LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  DWORD style() const { return windowStyle(hwnd_); }
  int rowHeight() const;
  int visibleRows() const;
  bool hasBar() const;
  RECT rowsArea() const;
  void layoutBar();
  int indexAt(POINT p) const;
  void setTop(int top);
  void ensureVisible(int index);
  // Selects index as the user does; notifies when notify is set and it changed.
  void select(int index, bool notify);
  void notify(int code);
  void onKey(WPARAM vk);
  void onButtonDown(POINT p, bool dbl);
  void paint();

  ItemList items_;
  TypedCharacter typed_;  // a character beyond ASCII being typed, for the search
  int selected_ = -1;
  int caret_ = 0;
  int top_ = 0;
  int itemHeight_ = 0;  // 0: from the font
  HFONT font_ = nullptr;
  bool focused_ = false;
  bool tracking_ = false;
  int selectedAtPress_ = -1;
  bool draggingThumb_ = false;
  int thumbGrab_ = 0;
  DWORD lastClickTime_ = 0;
  int lastClickIndex_ = -1;
  VScrollBar bar_;
};

int ListBox::rowHeight() const {
  if (itemHeight_ > 0) return itemHeight_;
  TextMeasure m(hwnd_, font_);
  return std::max(1, m.lineHeight());
}

int ListBox::visibleRows() const {
  RECT r = rowsArea();
  return std::max(1, static_cast<int>(r.bottom - r.top) / rowHeight());
}

bool ListBox::hasBar() const {
  if (!(style() & WS_VSCROLL)) return false;
  if (style() & LBS_DISABLENOSCROLL) return true;
  RECT client;
  GetClientRect(hwnd_, &client);
  return items_.count() * rowHeight() > client.bottom;
}

RECT ListBox::rowsArea() const {
  RECT r;
  GetClientRect(hwnd_, &r);
  if (hasBar()) r.right = std::max<LONG>(r.left, r.right - GetSystemMetrics(SM_CXVSCROLL));
  return r;
}

void ListBox::layoutBar() {
  RECT client;
  GetClientRect(hwnd_, &client);
  RECT area{std::max<LONG>(0, client.right - GetSystemMetrics(SM_CXVSCROLL)), 0, client.right, client.bottom};
  bar_.layout(area, top_, visibleRows(), items_.count());
}

int ListBox::indexAt(POINT p) const {
  RECT r = rowsArea();
  int row = (p.y - r.top) / rowHeight();
  if (p.y < r.top) row = -1;
  return top_ + row;
}

void ListBox::setTop(int top) {
  top = std::clamp(top, 0, std::max(0, items_.count() - visibleRows()));
  if (top == top_) return;
  top_ = top;
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void ListBox::ensureVisible(int index) {
  if (!items_.valid(index)) return;
  if (index < top_) setTop(index);
  else if (index >= top_ + visibleRows()) setTop(index - visibleRows() + 1);
}

void ListBox::notify(int code) {
  if (style() & LBS_NOTIFY) notifyParent(hwnd_, code);
}

void ListBox::select(int index, bool notifyChange) {
  if (items_.count() == 0) return;
  index = std::clamp(index, 0, items_.count() - 1);
  caret_ = index;
  ensureVisible(index);
  if (index == selected_) {
    InvalidateRect(hwnd_, nullptr, FALSE);
    return;
  }
  selected_ = index;
  InvalidateRect(hwnd_, nullptr, FALSE);
  if (notifyChange) notify(LBN_SELCHANGE);
}

void ListBox::onKey(WPARAM vk) {
  int page = std::max(1, visibleRows() - 1);
  int from = selected_ >= 0 ? selected_ : caret_;
  switch (vk) {
    case VK_UP: select(selected_ < 0 ? 0 : from - 1, true); break;
    case VK_DOWN: select(selected_ < 0 ? 0 : from + 1, true); break;
    case VK_PRIOR: select(from - page, true); break;
    case VK_NEXT: select(from + page, true); break;
    case VK_HOME: select(0, true); break;
    case VK_END: select(items_.count() - 1, true); break;
    default: break;
  }
}

void ListBox::onButtonDown(POINT p, bool dbl) {
  if (GetFocus() != hwnd_) SetFocus(hwnd_);
  if (hasBar()) {
    layoutBar();
    switch (bar_.hitTest(p)) {
      case VScrollBar::Part::LineUp: setTop(top_ - 1); return;
      case VScrollBar::Part::LineDown: setTop(top_ + 1); return;
      case VScrollBar::Part::PageUp: setTop(top_ - visibleRows()); return;
      case VScrollBar::Part::PageDown: setTop(top_ + visibleRows()); return;
      case VScrollBar::Part::Thumb:
        draggingThumb_ = true;
        thumbGrab_ = p.y - bar_.thumbTop();
        SetCapture(hwnd_);
        return;
      case VScrollBar::Part::None: break;
    }
  }
  int index = indexAt(p);
  if (!items_.valid(index)) return;
  // A second press on the same row in the double-click time is a double
  // click, whether or not it arrived as WM_LBUTTONDBLCLK.
  DWORD now = static_cast<DWORD>(GetMessageTime());
  if (!dbl && index == lastClickIndex_ && now - lastClickTime_ <= GetDoubleClickTime()) dbl = true;
  lastClickTime_ = dbl ? 0 : now;
  lastClickIndex_ = dbl ? -1 : index;
  selectedAtPress_ = selected_;
  select(index, false);
  if (dbl) {
    if (selected_ != selectedAtPress_) notify(LBN_SELCHANGE);
    notify(LBN_DBLCLK);
    return;
  }
  tracking_ = true;
  SetCapture(hwnd_);
}

void ListBox::paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  if (!dc) return;
  RECT client;
  GetClientRect(hwnd_, &client);
  HBRUSH back = parentColors(hwnd_, dc, WM_CTLCOLORLISTBOX);
  RECT rows = rowsArea();
  FillRect(dc, &rows, back);
  if (!IsWindowEnabled(hwnd_)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  {
    Selected font(dc, effectiveFont(font_));
    int save = SaveDC(dc);
    IntersectClipRect(dc, rows.left, rows.top, rows.right, rows.bottom);
    paintRows(dc, items_, rows, top_, rowHeight(), selected_, caret_, focused_);
    RestoreDC(dc, save);
  }
  if (hasBar()) {
    layoutBar();
    bar_.paint(dc);
  }
  EndPaint(hwnd_, &ps);
}

LRESULT ListBox::handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFOCUS:
      focused_ = true;
      InvalidateRect(hwnd_, nullptr, FALSE);
      notify(LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      focused_ = false;
      InvalidateRect(hwnd_, nullptr, FALSE);
      notify(LBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      onButtonDown({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, msg == WM_LBUTTONDBLCLK);
      return 0;
    case WM_MOUSEMOVE: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (draggingThumb_) {
        layoutBar();
        setTop(bar_.topForThumb(p.y - thumbGrab_));
      } else if (tracking_) {
        RECT r = rowsArea();
        int index = std::clamp<int>(indexAt({p.x, std::clamp<LONG>(p.y, r.top, r.bottom - 1)}), 0, items_.count() - 1);
        if (p.y < r.top) index = std::max(0, top_ - 1);
        if (p.y >= r.bottom) index = std::min(items_.count() - 1, top_ + visibleRows());
        select(index, false);
      }
      return 0;
    }
    case WM_LBUTTONUP:
      if (draggingThumb_ || tracking_) {
        bool wasTracking = tracking_;
        draggingThumb_ = tracking_ = false;
        if (GetCapture() == hwnd_) ReleaseCapture();
        if (wasTracking && selected_ != selectedAtPress_) notify(LBN_SELCHANGE);
      }
      return 0;
    case WM_CAPTURECHANGED:
      draggingThumb_ = tracking_ = false;
      return 0;
    case WM_KEYDOWN: onKey(wParam); return 0;
    case WM_CHAR:
      if (wParam > ' ' && wParam < 256) {
        // The first item that starts with the character typed, beyond
        // ASCII once all its bytes have come.
        std::string s(1, static_cast<char>(wParam));
        if (wParam >= 0x80) s = typed_.add(static_cast<unsigned char>(wParam));
        else typed_.reset();
        if (s.empty()) return 0;
        int found = items_.find(s.c_str(), selected_, false);
        if (found >= 0) select(found, true);
      }
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SIZE:
      setTop(top_);
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_ENABLE: InvalidateRect(hwnd_, nullptr, FALSE); return 0;
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);

    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
      const char* s = reinterpret_cast<const char*>(lParam);
      int index = msg == LB_ADDSTRING ? items_.add(s, (style() & LBS_SORT) != 0)
                                      : items_.insert(static_cast<int>(wParam), s);
      if (index < 0) return LB_ERR;
      if (selected_ >= index) ++selected_;
      InvalidateRect(hwnd_, nullptr, FALSE);
      return index;
    }
    case LB_DELETESTRING: {
      int index = static_cast<int>(wParam);
      if (!items_.erase(index)) return LB_ERR;
      if (selected_ == index) selected_ = -1;
      else if (selected_ > index) --selected_;
      caret_ = std::clamp(caret_, 0, std::max(0, items_.count() - 1));
      setTop(top_);
      InvalidateRect(hwnd_, nullptr, FALSE);
      return items_.count();
    }
    case LB_RESETCONTENT:
      items_.clear();
      selected_ = -1;
      caret_ = top_ = 0;
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case LB_GETCOUNT: return items_.count();
    case LB_GETCURSEL: return selected_;
    case LB_SETCURSEL: {
      int index = static_cast<int>(wParam);
      if (!items_.valid(index)) {
        selected_ = -1;
        InvalidateRect(hwnd_, nullptr, FALSE);
        return LB_ERR;
      }
      select(index, false);
      return index;
    }
    case LB_GETSEL: {
      int index = static_cast<int>(wParam);
      if (!items_.valid(index)) return LB_ERR;
      return index == selected_;
    }
    case LB_GETTEXT: return copyItemText(items_, static_cast<int>(wParam), reinterpret_cast<char*>(lParam));
    case LB_GETTEXTLEN: return copyItemText(items_, static_cast<int>(wParam), nullptr);
    case LB_GETITEMDATA: {
      int index = static_cast<int>(wParam);
      return items_.valid(index) ? items_.at(index).data : LB_ERR;
    }
    case LB_SETITEMDATA: {
      int index = static_cast<int>(wParam);
      if (!items_.valid(index)) return LB_ERR;
      items_.at(index).data = lParam;
      return 0;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
      int found = items_.find(reinterpret_cast<const char*>(lParam), static_cast<int>(wParam),
                              msg == LB_FINDSTRINGEXACT);
      return found >= 0 ? found : LB_ERR;
    }
    case LB_SELECTSTRING: {
      int found = items_.find(reinterpret_cast<const char*>(lParam), static_cast<int>(wParam), false);
      if (found < 0) return LB_ERR;
      select(found, false);
      return found;
    }
    case LB_GETTOPINDEX: return top_;
    case LB_SETTOPINDEX:
      if (!items_.valid(static_cast<int>(wParam)) && wParam != 0) return LB_ERR;
      setTop(static_cast<int>(wParam));
      return 0;
    case LB_GETCARETINDEX: return caret_;
    case LB_SETCARETINDEX:
      if (!items_.valid(static_cast<int>(wParam))) return LB_ERR;
      caret_ = static_cast<int>(wParam);
      ensureVisible(caret_);
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case LB_GETITEMHEIGHT: return rowHeight();
    case LB_SETITEMHEIGHT:
      if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
      itemHeight_ = LOWORD(lParam);
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case LB_GETITEMRECT: {
      int index = static_cast<int>(wParam);
      RECT* out = reinterpret_cast<RECT*>(lParam);
      if (!out || (!items_.valid(index) && !(index == 0 && items_.count() == 0))) return LB_ERR;
      RECT r = rowsArea();
      int y = r.top + (index - top_) * rowHeight();
      *out = {r.left, y, r.right, y + rowHeight()};
      return 1;
    }
    case LB_ITEMFROMPOINT: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      RECT r = rowsArea();
      int index = indexAt(p);
      bool outside = !PtInRect(&r, p) || !items_.valid(index);
      index = std::clamp(index, 0, std::max(0, items_.count() - 1));
      return MAKELRESULT(index, outside ? 1 : 0);
    }
    default: break;
  }
  return DefWindowProcA(hwnd_, msg, wParam, lParam);
}

}  // namespace

void registerListBox() {
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = controlWindowProc<ListBox>;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kListBoxClass;
  RegisterClassA(&wc);
}

}  // namespace tw::controls
