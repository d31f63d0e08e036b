// The "EDIT" class: a single-line edit control.
//
// Without ES_AUTOHSCROLL the text never scrolls, so an insertion (typing,
// paste, EM_REPLACESEL) that would make the text wider than the formatting
// rectangle is cut to what fits, with EN_MAXTEXT, as Windows does. WM_SETTEXT
// is not limited by width or by EM_LIMITTEXT.
//
// The text is in the ANSI code page, UTF-8: the caret, the selection and
// every deletion move by whole characters, and an index is a byte offset,
// as for a multibyte code page on Windows; the text limit counts bytes. A
// typed character beyond ASCII comes one byte per WM_CHAR, and goes in once
// its last byte is there.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "controls/context.h"
#include "controls/control_util.h"
#include "controls/controls.h"
#include "kernel/utf8.h"

namespace tw::controls {
namespace {

constexpr int kDefaultLimit = 32767;
constexpr int kNoLimit = 0x7FFFFFFE;
constexpr int kDefaultMargin = 1;

// Letters of every script beyond ASCII count as word characters, so a word
// ends only at ASCII punctuation or space, between two characters.
bool isWordChar(char c) {
  const auto b = static_cast<unsigned char>(c);
  return std::isalnum(b) || c == '_' || b >= 0x80;
}


class Edit : public Control {
 public:
  Edit(HWND hwnd, const CREATESTRUCTA& cs) : Control(hwnd) {
    if (cs.lpszName && !IS_INTRESOURCE(cs.lpszName)) text_ = cs.lpszName;
  }

  LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  int length() const { return static_cast<int>(text_.size()); }
  int selStart() const { return std::min(anchor_, caret_); }
  int selEnd() const { return std::max(anchor_, caret_); }
  DWORD style() const { return windowStyle(hwnd_); }
  // Character boundaries around byte i.
  int nextChar(int i) const {
    return i >= length() ? length() : static_cast<int>(utf8::next(text_, static_cast<size_t>(i)));
  }
  int previousChar(int i) const {
    return i <= 0 ? 0 : static_cast<int>(utf8::previous(text_, static_cast<size_t>(std::min(i, length()))));
  }
  int charStart(int i) const {
    return static_cast<int>(utf8::characterStart(text_, static_cast<size_t>(std::clamp(i, 0, length()))));
  }
  // The text as painted, and where byte i of the text falls in it: a
  // password shows one '*' per character.
  std::string shownText() const;
  int shownIndex(int i) const;
  bool readOnly() const { return (style() & ES_READONLY) != 0; }

  RECT formatRect() const;
  // Where the text's first character starts: scrolled, or placed by
  // ES_CENTER and ES_RIGHT while it is narrower than the rectangle.
  int textLeft(const RECT& fr) const;
  int prefixWidth(int index) const;
  int charFromX(int x) const;
  void ensureCaretVisible();
  void redraw();
  void changed(bool showNow = true);

  void setSelection(int anchor, int caret);
  void moveCaret(int to, bool extend);
  // Replaces the selection with s under the length and width limits; true
  // when the text changed.
  bool replaceSelection(std::string s, bool canUndo, bool fromUser);
  void setText(const char* s);

  void copy();
  void cut();
  void paste();
  void clear();
  void undo();

  void onKeyDown(WPARAM vk);
  void onChar(WPARAM ch);
  void onButtonDown(int x, bool extend);
  void onDoubleClick(int x);
  void paint();

  std::string text_;
  int anchor_ = 0;
  int caret_ = 0;
  int limit_ = kDefaultLimit;
  HFONT font_ = nullptr;
  int leftMargin_ = kDefaultMargin;
  int rightMargin_ = kDefaultMargin;
  int scroll_ = 0;
  bool focused_ = false;
  bool tracking_ = false;
  bool modified_ = false;
  bool canUndo_ = false;
  TypedCharacter typed_;
  std::string undoText_;
  int undoCaret_ = 0;
};

RECT Edit::formatRect() const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  TextMeasure m(hwnd_, font_);
  RECT r = client;
  r.left += leftMargin_;
  r.right -= rightMargin_;
  if (r.right < r.left) r.right = r.left;
  r.bottom = r.top + m.lineHeight();
  return r;
}

int Edit::textLeft(const RECT& fr) const {
  DWORD align = style() & (ES_CENTER | ES_RIGHT);
  if (align == ES_LEFT) return fr.left - scroll_;
  int room = (fr.right - fr.left) - prefixWidth(length());
  if (room <= 0) return fr.left - scroll_;
  return fr.left + (align == ES_CENTER ? room / 2 : room);
}

int Edit::prefixWidth(int index) const {
  TextMeasure m(hwnd_, font_);
  return m.width(shownText().data(), shownIndex(std::clamp(index, 0, length())));
}

std::string Edit::shownText() const {
  if (!(style() & ES_PASSWORD)) return text_;
  return std::string(static_cast<size_t>(shownIndex(length())), '*');
}

int Edit::shownIndex(int i) const {
  if (!(style() & ES_PASSWORD)) return i;
  int n = 0;
  for (int at = 0; at < i; at = nextChar(at)) ++n;
  return n;
}

int Edit::charFromX(int x) const {
  RECT fr = formatRect();
  int target = x - textLeft(fr);
  TextMeasure m(hwnd_, font_);
  const std::string shown = shownText();
  int previous = 0;
  for (int start = 0; start < length();) {
    const int end = nextChar(start);
    const int w = m.width(shown.data(), shownIndex(end));
    if (target < (previous + w + 1) / 2) return start;
    previous = w;
    start = end;
  }
  return length();
}

void Edit::ensureCaretVisible() {
  if (!(style() & ES_AUTOHSCROLL)) {
    scroll_ = 0;
    return;
  }
  RECT fr = formatRect();
  int visible = fr.right - fr.left;
  int x = prefixWidth(caret_);
  if (x < scroll_) scroll_ = std::max(0, x - visible / 4);
  else if (x > scroll_ + visible - 1) scroll_ = x - visible + 1 + visible / 4;
  int full = prefixWidth(length());
  scroll_ = std::clamp(scroll_, 0, std::max(0, full - visible + 1));
}

void Edit::redraw() { InvalidateRect(hwnd_, nullptr, FALSE); }

// EN_UPDATE goes out once the text is formatted and before it is shown,
// EN_CHANGE once it is shown. What the user types shows at once; a text the
// program sets shows with the next paint.
void Edit::changed(bool showNow) {
  notifyParent(hwnd_, EN_UPDATE);
  redraw();
  if (showNow) UpdateWindow(hwnd_);
  notifyParent(hwnd_, EN_CHANGE);
}

void Edit::setSelection(int anchor, int caret) {
  // An index inside a character means the character's start.
  anchor = charStart(anchor);
  caret = charStart(caret);
  if (anchor == anchor_ && caret == caret_) return;
  anchor_ = anchor;
  caret_ = caret;
  ensureCaretVisible();
  redraw();
}

void Edit::moveCaret(int to, bool extend) { setSelection(extend ? anchor_ : to, to); }

bool Edit::replaceSelection(std::string s, bool canUndo, bool fromUser) {
  if (auto cut = s.find_first_of("\r\n"); cut != std::string::npos) s.resize(cut);
  DWORD st = style();
  if (st & ES_UPPERCASE) for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (st & ES_LOWERCASE) for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

  int start = selStart(), end = selEnd();
  bool truncated = false;
  int room = limit_ - (length() - (end - start));
  if (static_cast<int>(s.size()) > std::max(room, 0)) {
    s.resize(utf8::fittingLength(s, static_cast<size_t>(std::max(room, 0))));
    truncated = true;
  }
  auto composed = [&](size_t n) { return text_.substr(0, start) + s.substr(0, n) + text_.substr(end); };
  if (!(st & ES_AUTOHSCROLL) && !s.empty()) {
    RECT fr = formatRect();
    int visible = fr.right - fr.left;
    TextMeasure m(hwnd_, font_);
    auto fits = [&](size_t k) {
      std::string candidate = composed(k);
      return m.width(candidate.data(), static_cast<int>(candidate.size())) <= visible;
    };
    // The longest run of s's first characters that fits: the width only
    // grows with it.
    std::vector<size_t> ends{0};
    for (size_t i = 0; i < s.size();) ends.push_back(i = utf8::next(s, i));
    size_t n = s.size();
    if (!fits(n)) {
      size_t lo = 0, hi = ends.size() - 1;  // fits(ends[lo]) is taken as true: nothing inserted
      while (hi - lo > 1) {
        size_t mid = lo + (hi - lo) / 2;
        if (fits(ends[mid])) lo = mid;
        else hi = mid;
      }
      n = ends[lo];
    }
    if (n < s.size()) {
      s.resize(n);
      truncated = true;
    }
  }
  if (truncated) {
    if (fromUser) MessageBeep(MB_OK);
    notifyParent(hwnd_, EN_MAXTEXT);
  }
  if (s.empty() && start == end) return false;

  if (canUndo) {
    undoText_ = text_;
    undoCaret_ = caret_;
    canUndo_ = true;
  }
  text_ = composed(s.size());
  anchor_ = caret_ = start + static_cast<int>(s.size());
  modified_ = true;
  ensureCaretVisible();
  changed();
  return true;
}

void Edit::setText(const char* s) {
  if (!s) s = "";
  // The text it has, shown from its start with the caret there, shows the
  // same again: the notifications still go out, as for every WM_SETTEXT,
  // but nothing needs drawing.
  const bool same = text_ == s && anchor_ == 0 && caret_ == 0 && scroll_ == 0;
  if (!same) text_ = s;
  anchor_ = caret_ = 0;
  scroll_ = 0;
  modified_ = false;
  canUndo_ = false;
  undoText_.clear();
  if (same) {
    notifyParent(hwnd_, EN_UPDATE);
    notifyParent(hwnd_, EN_CHANGE);
  } else {
    changed(false);
  }
}

void Edit::copy() {
  if (selStart() == selEnd() || (style() & ES_PASSWORD)) return;
  std::string s = text_.substr(selStart(), selEnd() - selStart());
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, s.size() + 1);
  if (!mem) return;
  if (char* p = static_cast<char*>(GlobalLock(mem))) {
    std::memcpy(p, s.c_str(), s.size() + 1);
    GlobalUnlock(mem);
  }
  if (!OpenClipboard(hwnd_)) {
    GlobalFree(mem);
    return;
  }
  EmptyClipboard();
  if (!SetClipboardData(CF_TEXT, mem)) GlobalFree(mem);
  CloseClipboard();
}

void Edit::clear() {
  if (readOnly() || selStart() == selEnd()) return;
  replaceSelection(std::string(), true, true);
}

void Edit::cut() {
  if (readOnly()) return;
  copy();
  clear();
}

void Edit::paste() {
  if (readOnly() || !OpenClipboard(hwnd_)) return;
  std::string s;
  if (HANDLE mem = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(mem))) {
      size_t size = GlobalSize(mem);
      s.assign(p, strnlen(p, size));
      GlobalUnlock(mem);
    }
  }
  CloseClipboard();
  if (!s.empty()) replaceSelection(s, true, true);
}

void Edit::undo() {
  if (!canUndo_ || readOnly()) return;
  std::string before = text_;
  int beforeCaret = caret_;
  text_ = undoText_;
  anchor_ = caret_ = std::clamp(undoCaret_, 0, length());
  undoText_ = before;
  undoCaret_ = beforeCaret;
  modified_ = true;
  ensureCaretVisible();
  changed();
}

void Edit::onKeyDown(WPARAM vk) {
  bool shift = keyHeld(VK_SHIFT);
  bool control = keyHeld(VK_CONTROL);
  auto wordLeft = [&](int i) {
    while (i > 0 && !isWordChar(text_[i - 1])) --i;
    while (i > 0 && isWordChar(text_[i - 1])) --i;
    return i;
  };
  auto wordRight = [&](int i) {
    while (i < length() && isWordChar(text_[i])) ++i;
    while (i < length() && !isWordChar(text_[i])) ++i;
    return i;
  };
  switch (vk) {
    case VK_LEFT:
    case VK_UP:
      if (control) moveCaret(wordLeft(caret_), shift);
      else if (!shift && anchor_ != caret_) moveCaret(selStart(), false);
      else moveCaret(previousChar(caret_), shift);
      break;
    case VK_RIGHT:
    case VK_DOWN:
      if (control) moveCaret(wordRight(caret_), shift);
      else if (!shift && anchor_ != caret_) moveCaret(selEnd(), false);
      else moveCaret(nextChar(caret_), shift);
      break;
    case VK_HOME: moveCaret(0, shift); break;
    case VK_END: moveCaret(length(), shift); break;
    case VK_DELETE:
      if (readOnly()) break;
      if (shift) cut();
      else if (anchor_ != caret_) clear();
      else if (caret_ < length()) {
        anchor_ = nextChar(caret_);
        clear();
      }
      break;
    case VK_INSERT:
      if (control) copy();
      else if (shift) paste();
      break;
    default: break;
  }
}

void Edit::onChar(WPARAM ch) {
  if (ch >= 0x80 && ch <= 0xFF) {
    const std::string whole = typed_.add(static_cast<unsigned char>(ch));
    if (whole.empty() || readOnly()) return;
    if (style() & ES_NUMBER) {
      MessageBeep(MB_OK);
      return;
    }
    replaceSelection(whole, true, true);
    return;
  }
  typed_.reset();
  switch (ch) {
    case 3: copy(); return;
    case 22: paste(); return;
    case 24: cut(); return;
    case 26: undo(); return;
    case VK_BACK:
      if (readOnly()) return;
      if (anchor_ == caret_) {
        if (caret_ == 0) return;
        anchor_ = previousChar(caret_);
      }
      clear();
      return;
    default: break;
  }
  if (ch < 32 || ch == 127 || ch > 255 || readOnly()) return;
  if ((style() & ES_NUMBER) && !std::isdigit(static_cast<int>(ch))) {
    MessageBeep(MB_OK);
    return;
  }
  replaceSelection(std::string(1, static_cast<char>(ch)), true, true);
}

void Edit::onButtonDown(int x, bool extend) {
  if (GetFocus() != hwnd_) SetFocus(hwnd_);
  moveCaret(charFromX(x), extend);
  SetCapture(hwnd_);
  tracking_ = true;
}

void Edit::onDoubleClick(int x) {
  int at = charFromX(x);
  int start = at, end = at;
  while (start > 0 && isWordChar(text_[start - 1])) --start;
  while (end < length() && isWordChar(text_[end])) ++end;
  setSelection(start, end);
}

void Edit::paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  if (!dc) return;
  DWORD st = style();
  bool enabled = IsWindowEnabled(hwnd_);
  UINT colorMsg = (enabled && !(st & ES_READONLY)) ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC;
  HBRUSH back = parentColors(hwnd_, dc, colorMsg);
  RECT client;
  GetClientRect(hwnd_, &client);
  FillRect(dc, &client, back);
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));

  Selected font(dc, effectiveFont(font_));
  RECT fr = formatRect();
  const std::string shown = shownText();
  int unclipped = SaveDC(dc);
  IntersectClipRect(dc, fr.left, client.top, fr.right, client.bottom);
  int x = textLeft(fr);
  int y = fr.top;
  bool showSelection = (focused_ || (st & ES_NOHIDESEL)) && anchor_ != caret_;
  const int all = shownIndex(length());
  int s = showSelection ? shownIndex(selStart()) : all;
  int e = showSelection ? shownIndex(selEnd()) : all;
  auto run = [&](int from, int to, bool selected) {
    if (to <= from) return;
    SIZE size{};
    GetTextExtentPoint32A(dc, shown.data() + from, to - from, &size);
    COLORREF oldText = 0, oldBack = 0;
    if (selected) {
      oldText = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      oldBack = SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    }
    RECT cell{x, y, x + size.cx, fr.bottom};
    ExtTextOutA(dc, x, y, selected ? ETO_OPAQUE : 0, &cell, shown.data() + from, to - from, nullptr);
    if (selected) {
      SetTextColor(dc, oldText);
      SetBkColor(dc, oldBack);
    }
    x += size.cx;
  };
  SetBkMode(dc, TRANSPARENT);
  run(0, s, false);
  SetBkMode(dc, OPAQUE);
  run(s, e, true);
  SetBkMode(dc, TRANSPARENT);
  run(e, all, false);

  // The caret may stand in the margin, left of the text's first column.
  RestoreDC(dc, unclipped);
  if (focused_) {
    SIZE size{};
    GetTextExtentPoint32A(dc, shown.data(), shownIndex(caret_), &size);
    // The caret stands in the spacing column that ends the glyph before it.
    int cx = std::max<int>(0, textLeft(fr) + size.cx - 1);
    RECT caret{cx, fr.top, cx + 1, fr.bottom};
    InvertRect(dc, &caret);
  }
  EndPaint(hwnd_, &ps);
}

LRESULT Edit::handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFOCUS:
      focused_ = true;
      redraw();
      notifyParent(hwnd_, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      focused_ = false;
      if (tracking_) {
        tracking_ = false;
        if (GetCapture() == hwnd_) ReleaseCapture();
      }
      redraw();
      notifyParent(hwnd_, EN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN: onButtonDown(GET_X_LPARAM(lParam), (wParam & MK_SHIFT) != 0); return 0;
    case WM_LBUTTONDBLCLK: onDoubleClick(GET_X_LPARAM(lParam)); return 0;
    case WM_MOUSEMOVE:
      if (tracking_ && GetCapture() == hwnd_) moveCaret(charFromX(GET_X_LPARAM(lParam)), true);
      return 0;
    case WM_LBUTTONUP:
      if (tracking_) {
        tracking_ = false;
        if (GetCapture() == hwnd_) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED: tracking_ = false; return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        if (HCURSOR beam = LoadCursorA(nullptr, IDC_IBEAM)) {
          SetCursor(beam);
          return TRUE;
        }
      }
      break;
    case WM_KEYDOWN: onKeyDown(wParam); return 0;
    case WM_CHAR: onChar(wParam); return 0;
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    // Commands that reach the edit itself (an accelerator translated while
    // it has the focus) mean nothing to it.
    case WM_COMMAND: return 0;
    case WM_ENABLE:
    case WM_SIZE:
      ensureCaretVisible();
      redraw();
      return 0;

    case WM_SETTEXT:
      DefWindowProcA(hwnd_, msg, wParam, lParam);
      setText(reinterpret_cast<const char*>(lParam));
      return TRUE;
    case WM_GETTEXT: {
      char* buffer = reinterpret_cast<char*>(lParam);
      int max = static_cast<int>(wParam);
      if (!buffer || max <= 0) return 0;
      int n = std::min(length(), max - 1);
      std::memcpy(buffer, text_.data(), n);
      buffer[n] = '\0';
      return n;
    }
    case WM_GETTEXTLENGTH: return length();
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      leftMargin_ = rightMargin_ = kDefaultMargin;
      ensureCaretVisible();
      if (LOWORD(lParam)) redraw();
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);

    case WM_COPY: copy(); return 0;
    case WM_CUT: cut(); return 0;
    case WM_PASTE: paste(); return 0;
    case WM_CLEAR: clear(); return 0;
    case WM_UNDO:
    case EM_UNDO: {
      bool could = canUndo_;
      undo();
      return could;
    }
    case EM_CANUNDO: return canUndo_;
    case EM_EMPTYUNDOBUFFER: canUndo_ = false; undoText_.clear(); return 0;

    case EM_GETSEL: {
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = selStart();
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = selEnd();
      if (selEnd() > 0xFFFF) return -1;
      return MAKELRESULT(selStart(), selEnd());
    }
    case EM_SETSEL: {
      int start = static_cast<int>(wParam), end = static_cast<int>(lParam);
      if (start == -1) {
        setSelection(caret_, caret_);
        return 0;
      }
      if (end < 0) end = length();
      if (start < 0) start = length();
      setSelection(start, end);
      return 0;
    }
    case EM_REPLACESEL:
      replaceSelection(lParam ? reinterpret_cast<const char*>(lParam) : "", wParam != 0, false);
      return 0;
    case EM_LIMITTEXT:
      limit_ = wParam == 0 ? kNoLimit : static_cast<int>(std::min<WPARAM>(wParam, kNoLimit));
      return 0;
    case EM_GETLIMITTEXT: return limit_;
    case EM_GETLINECOUNT: return 1;
    case EM_LINEINDEX: return (static_cast<int>(wParam) == 0 || static_cast<int>(wParam) == -1) ? 0 : -1;
    case EM_LINEFROMCHAR:
    case EM_GETFIRSTVISIBLELINE: return 0;
    case EM_LINELENGTH:
      return static_cast<int>(wParam) == -1 ? length() - (selEnd() - selStart()) : length();
    case EM_GETLINE: {
      char* buffer = reinterpret_cast<char*>(lParam);
      if (!buffer || wParam != 0) return 0;
      WORD max;
      std::memcpy(&max, buffer, sizeof max);
      int n = std::min<int>(length(), max);
      std::memcpy(buffer, text_.data(), n);
      return n;
    }
    case EM_GETMODIFY: return modified_;
    case EM_SETMODIFY: modified_ = wParam != 0; return 0;
    case EM_SETREADONLY: {
      LONG st = GetWindowLongA(hwnd_, GWL_STYLE);
      SetWindowLongA(hwnd_, GWL_STYLE, wParam ? (st | ES_READONLY) : (st & ~ES_READONLY));
      redraw();
      return TRUE;
    }
    case EM_SETMARGINS:
      if (wParam & EC_LEFTMARGIN) leftMargin_ = LOWORD(lParam) == EC_USEFONTINFO ? kDefaultMargin : LOWORD(lParam);
      if (wParam & EC_RIGHTMARGIN) rightMargin_ = HIWORD(lParam) == EC_USEFONTINFO ? kDefaultMargin : HIWORD(lParam);
      ensureCaretVisible();
      redraw();
      return 0;
    case EM_GETMARGINS: return MAKELRESULT(leftMargin_, rightMargin_);
    case EM_GETRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = formatRect();
      return 0;
    case EM_POSFROMCHAR: {
      int index = static_cast<int>(wParam);
      if (index < 0 || index > length()) return -1;
      RECT fr = formatRect();
      return MAKELRESULT(textLeft(fr) + prefixWidth(index), fr.top);
    }
    case EM_CHARFROMPOS: return MAKELRESULT(charFromX(GET_X_LPARAM(lParam)), 0);
    case EM_SCROLLCARET: ensureCaretVisible(); redraw(); return TRUE;
    case EM_SCROLL:
    case EM_LINESCROLL: return 0;
    default: break;
  }
  return DefWindowProcA(hwnd_, msg, wParam, lParam);
}

}  // namespace

void registerEdit() {
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = controlWindowProc<Edit>;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kEditClass;
  RegisterClassA(&wc);
}

}  // namespace tw::controls
