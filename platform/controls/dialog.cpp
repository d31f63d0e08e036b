// Dialog creation from templates, DefDlgProcA and the modal loop.
#include "controls/dialog.h"

#include <strings.h>

#include <algorithm>
#include <optional>
#include <string>

#include "controls/control_util.h"
#include "controls/controls.h"

namespace tw::controls {
namespace {

constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Messages whose dialog-procedure result is the message's result itself,
// not DWLP_MSGRESULT.
bool returnsDirectly(UINT msg) {
  switch (msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_INITDIALOG:
    case 0x0037:  // WM_QUERYDRAGICON
    case 0x0039:  // WM_COMPAREITEM
    case 0x002E:  // WM_VKEYTOITEM
    case 0x002F:  // WM_CHARTOITEM
      return true;
    default: return false;
  }
}

LRESULT CALLBACK dialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefDlgProcA(hwnd, msg, wParam, lParam);
}

HFONT createTemplateFont(const DialogTemplate& t) {
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  if (dpi <= 0) dpi = 96;
  int points = t.pointSize == 0x7FFF ? 8 : t.pointSize;
  return CreateFontA(-mulDiv(points, dpi, 72), 0, 0, 0, t.weight, t.italic, FALSE, FALSE, t.charset,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                     t.face.c_str());
}

std::string nameOf(const NameOrOrdinal& n) {
  if (n.kind == NameOrOrdinal::Kind::Ordinal) return "#" + std::to_string(n.ordinal);
  return n.text;
}

}  // namespace

Dialog::Dialog(HWND hwnd, HFONT font, bool ownsFont, SIZE baseUnits, bool modal)
    : Control(hwnd), font_(font), ownsFont_(ownsFont), baseUnits_(baseUnits), modal_(modal) {}

Dialog::~Dialog() {
  if (ownsFont_ && font_) DeleteObject(font_);
}

Dialog* findDialog(HWND hwnd) { return context().get<Dialog>(hwnd); }

HWND topLevelOf(HWND hwnd) {
  while (hwnd && (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD)) {
    HWND parent = GetParent(hwnd);
    if (!parent) break;
    hwnd = parent;
  }
  return hwnd;
}

SIZE dialogBaseUnitsOf(HFONT font) {
  SIZE units{6, 13};
  HDC dc = GetDC(nullptr);
  if (!dc) return units;
  HGDIOBJ old = SelectObject(dc, effectiveFont(font));
  SIZE extent{};
  TEXTMETRICA tm{};
  if (GetTextExtentPoint32A(dc, kAlphabet, 52, &extent) && extent.cx > 0) units.cx = (extent.cx / 26 + 1) / 2;
  if (GetTextMetricsA(dc, &tm) && tm.tmHeight > 0) units.cy = tm.tmHeight;
  if (old) SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return units;
}

void Dialog::end(INT_PTR result) {
  ended_ = true;
  result_ = result;
  if (!modal_) return;
  // The owner comes back before the dialog goes, so that the activation
  // passes to it and not to some other program's window.
  HWND owner = disabledOwner_;
  disabledOwner_ = nullptr;
  if (owner) EnableWindow(owner, TRUE);
  ShowWindow(hwnd_, SW_HIDE);
  if (owner && IsWindow(owner)) SetActiveWindow(owner);
}

void Dialog::saveFocus() {
  HWND focus = GetFocus();
  if (focus && IsChild(hwnd_, focus)) savedFocus_ = focus;
}

void Dialog::restoreFocus() {
  HWND target = savedFocus_;
  if (target && IsWindow(target) && IsChild(hwnd_, target) && IsWindowVisible(target) &&
      IsWindowEnabled(target)) {
    SetFocus(target);
    return;
  }
  if (HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE)) setDialogFocus(hwnd_, first);
}

WORD Dialog::defaultId() const {
  if (defIdSet_) return defId_;
  for (HWND c = GetWindow(hwnd_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) return static_cast<WORD>(GetDlgCtrlID(c));
  }
  return 0;
}

void Dialog::setDefaultId(WORD id) {
  WORD old = defaultId();
  defIdSet_ = true;
  defId_ = id;
  HWND focus = GetFocus();
  bool focusOnButton = focus && IsChild(hwnd_, focus) &&
                       (SendMessageA(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
  if (focusOnButton) return;
  if (HWND before = old ? GetDlgItem(hwnd_, old) : nullptr; before && old != id) {
    if (SendMessageA(before, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
      SendMessageA(before, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  }
  if (HWND after = GetDlgItem(hwnd_, id)) {
    if (SendMessageA(after, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON)
      SendMessageA(after, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  }
}

LRESULT Dialog::handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  DLGPROC proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(hwnd_, DWLP_DLGPROC));
  if (proc) {
    INT_PTR handled = proc(hwnd_, msg, wParam, lParam);
    if (!IsWindow(hwnd_)) return handled;
    if (handled) return returnsDirectly(msg) ? handled : GetWindowLongPtrA(hwnd_, DWLP_MSGRESULT);
  }
  return defaultProcessing(msg, wParam, lParam);
}

LRESULT Dialog::defaultProcessing(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      HBRUSH brush = reinterpret_cast<HBRUSH>(
          SendMessageA(hwnd_, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd_)));
      if (!brush) brush = GetSysColorBrush(COLOR_3DFACE);
      RECT client;
      GetClientRect(hwnd_, &client);
      FillRect(dc, &client, brush);
      return 1;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      LRESULT r = DefWindowProcA(hwnd_, msg, wParam, lParam);
      if (r) return r;
      return reinterpret_cast<LRESULT>(defaultColors(reinterpret_cast<HDC>(wParam), msg));
    }
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(hwnd_, IDCANCEL);
      if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(MB_OK);
        return 0;
      }
      PostMessageA(hwnd_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_SHOWWINDOW:
      if (!wParam) saveFocus();
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) saveFocus();
      else restoreFocus();
      return 0;
    case WM_SETFOCUS: restoreFocus(); return 0;
    case WM_NEXTDLGCTL: {
      HWND target;
      if (LOWORD(lParam)) target = reinterpret_cast<HWND>(wParam);
      else target = GetNextDlgTabItem(hwnd_, GetFocus(), wParam != 0);
      if (target && IsChild(hwnd_, target)) setDialogFocus(hwnd_, target);
      return 0;
    }
    case DM_GETDEFID: {
      WORD id = defaultId();
      return id ? MAKELRESULT(id, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID: setDefaultId(static_cast<WORD>(wParam)); return TRUE;
    case WM_SETFONT: font_ = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    default: break;
  }
  return DefWindowProcA(hwnd_, msg, wParam, lParam);
}

void setDialogFocus(HWND dialog, HWND control) {
  if (!control) return;
  LRESULT code = SendMessageA(control, WM_GETDLGCODE, 0, 0);
  if (code & DLGC_HASSETSEL) SendMessageA(control, EM_SETSEL, 0, -1);
  SetFocus(control);

  Dialog* d = findDialog(dialog);
  if (!d) return;
  // The default look follows the focus among push buttons and goes back to
  // the dialog's default button when the focus leaves them.
  bool toButton = (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
  WORD defId = d->defaultId();
  HWND defButton = defId ? GetDlgItem(dialog, defId) : nullptr;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    LRESULT cc = SendMessageA(c, WM_GETDLGCODE, 0, 0);
    if (!(cc & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) continue;
    bool shouldBeDefault = toButton ? c == control : c == defButton;
    if (shouldBeDefault && (cc & DLGC_UNDEFPUSHBUTTON)) SendMessageA(c, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    if (!shouldBeDefault && (cc & DLGC_DEFPUSHBUTTON)) SendMessageA(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  }
}

HWND createDialog(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param,
                  bool modal) {
  registerAll();
  HFONT font = nullptr;
  bool ownsFont = false;
  if (t.hasFont) {
    font = createTemplateFont(t);
    ownsFont = font != nullptr;
  }
  SIZE base = t.hasFont ? dialogBaseUnitsOf(font) : dialogBaseUnitsOf(nullptr);
  auto px = [&](int v) { return t.pixelUnits ? v : mulDiv(v, base.cx, 4); };
  auto py = [&](int v) { return t.pixelUnits ? v : mulDiv(v, base.cy, 8); };

  DWORD style = t.style;
  DWORD exStyle = t.exStyle;
  if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  bool child = (style & WS_CHILD) != 0;
  HWND parent = child ? owner : topLevelOf(owner);
  HMENU menu = nullptr;
  if (!child && t.menu.kind != NameOrOrdinal::Kind::None) {
    menu = t.menu.kind == NameOrOrdinal::Kind::Ordinal ? LoadMenuA(instance, MAKEINTRESOURCEA(t.menu.ordinal))
                                                        : LoadMenuA(instance, t.menu.text.c_str());
  }

  // The template places and sizes the client area; the frame goes around it.
  RECT frame{0, 0, px(t.cx), py(t.cy)};
  AdjustWindowRectEx(&frame, style & ~WS_VISIBLE, menu != nullptr, exStyle);
  int width = frame.right - frame.left, height = frame.bottom - frame.top;
  POINT pos{px(t.x), py(t.y)};
  int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  if (child) {
    pos.x += frame.left;
    pos.y += frame.top;
  } else if (style & DS_CENTER) {
    RECT around{0, 0, screenW, screenH};
    if (parent && IsWindowVisible(parent) && !IsIconic(parent)) GetWindowRect(parent, &around);
    pos.x = around.left + ((around.right - around.left) - width) / 2;
    pos.y = around.top + ((around.bottom - around.top) - height) / 2;
  } else {
    if (parent && !(style & DS_ABSALIGN)) ClientToScreen(parent, &pos);
    pos.x += frame.left;
    pos.y += frame.top;
  }
  if (!child) {
    // A dialog is kept on the screen, as Windows moves it there.
    pos.x = std::max(0, std::min<int>(pos.x, screenW - width));
    pos.y = std::max(0, std::min<int>(pos.y, screenH - height));
  }

  std::string className = t.windowClass.kind == NameOrOrdinal::Kind::None ? kDialogClass : nameOf(t.windowClass);
  HWND hwnd = CreateWindowExA(exStyle, className.c_str(), t.title.c_str(), style & ~WS_VISIBLE, pos.x, pos.y,
                              width, height, parent, menu, instance, nullptr);
  if (!hwnd) {
    if (ownsFont) DeleteObject(font);
    if (menu) DestroyMenu(menu);
    return nullptr;
  }
  auto state = std::make_shared<Dialog>(hwnd, font, ownsFont, base, modal);
  context().attach(hwnd, state);
  SetWindowLongPtrA(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  if (t.hasFont) SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  for (const DialogItemTemplate& item : t.items) {
    std::string cls = item.windowClass.kind == NameOrOrdinal::Kind::Ordinal
                          ? predefinedClassName(item.windowClass.ordinal)
                          : item.windowClass.text;
    std::string text = nameOf(item.text);
    DWORD itemStyle = item.style | WS_CHILD;
    DWORD itemEx = item.exStyle | WS_EX_NOPARENTNOTIFY;
    // The 3-D look: a bordered edit or list gets the sunken client edge instead.
    bool sunken = strcasecmp(cls.c_str(), kEditClass) == 0 || strcasecmp(cls.c_str(), kListBoxClass) == 0;
    if (sunken && (itemStyle & WS_BORDER)) {
      itemStyle &= ~WS_BORDER;
      itemEx |= WS_EX_CLIENTEDGE;
    }
    HWND control = CreateWindowExA(itemEx, cls.c_str(), text.c_str(), itemStyle, px(item.x), py(item.y),
                                   px(item.cx), py(item.cy), hwnd,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), instance,
                                   item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data()));
    if (!control) {
      if (t.style & DS_NOFAILCREATE) continue;
      DestroyWindow(hwnd);
      return nullptr;
    }
    if (t.hasFont) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }

  HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
  LRESULT setFocus = SendMessageA(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(hwnd)) return nullptr;
  if (setFocus && first && IsWindow(first)) setDialogFocus(hwnd, first);
  HWND focus = GetFocus();
  if (focus && IsChild(hwnd, focus)) state->setSavedFocus(focus);
  else if (setFocus) state->setSavedFocus(first);

  if (!modal && (style & WS_VISIBLE) && !state->ended()) ShowWindow(hwnd, SW_SHOWNORMAL);
  return hwnd;
}

INT_PTR runModalDialog(HWND hwnd, HWND owner) {
  std::shared_ptr<Control> keep = context().find(hwnd);
  Dialog* d = dynamic_cast<Dialog*>(keep.get());
  if (!d) return -1;
  owner = topLevelOf(owner);
  if (owner && IsWindowEnabled(owner) && !d->ended()) {
    EnableWindow(owner, FALSE);
    d->setDisabledOwner(owner);
  }
  if (!d->ended()) {
    ShowWindow(hwnd, SW_SHOWNORMAL);
    HWND focus = GetFocus();
    if (!focus || !IsChild(hwnd, focus)) {
      if (HWND saved = d->savedFocus(); saved && IsWindow(saved)) SetFocus(saved);
    }
    UpdateWindow(hwnd);
  }
  MSG msg;
  while (!d->ended() && IsWindow(hwnd)) {
    BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      // WM_QUIT ends the dialog and goes on to the caller's loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got < 0) break;
    if (!IsDialogMessageA(hwnd, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  INT_PTR result = d->ended() ? d->result() : 0;
  if (HWND disabled = d->disabledOwner()) {
    d->setDisabledOwner(nullptr);
    EnableWindow(disabled, TRUE);
    if (IsWindow(hwnd)) ShowWindow(hwnd, SW_HIDE);
    SetActiveWindow(disabled);
  }
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  return result;
}

void registerDialogClass() {
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
  wc.lpfnWndProc = dialogWindowProc;
  wc.cbWndExtra = std::max<int>(DLGWINDOWEXTRA, DWLP_USER + static_cast<int>(sizeof(LONG_PTR)));
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kDialogClass;
  RegisterClassA(&wc);
}

namespace {

std::optional<DialogTemplate> loadTemplate(HINSTANCE instance, LPCSTR name) {
  HRSRC info = FindResourceA(instance, name, RT_DIALOG);
  if (!info) return std::nullopt;
  HGLOBAL data = LoadResource(instance, info);
  const void* bytes = data ? LockResource(data) : nullptr;
  if (!bytes) return std::nullopt;
  return parseDialogTemplate(bytes, SizeofResource(instance, info));
}

// A template in memory comes without its size; this bounds how far it is read.
constexpr size_t kIndirectTemplateLimit = 1 << 20;

}  // namespace

}  // namespace tw::controls

using namespace tw::controls;

TW_API LRESULT WINAPI DefDlgProcA(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<Control> keep = context().find(hDlg);
  Dialog* d = dynamic_cast<Dialog*>(keep.get());
  if (!d) return DefWindowProcA(hDlg, Msg, wParam, lParam);
  LRESULT result = d->handle(Msg, wParam, lParam);
  if (Msg == WM_NCDESTROY) context().detach(hDlg);
  return result;
}

TW_API BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) {
  Dialog* d = findDialog(hDlg);
  if (!d) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  d->end(nResult);
  return TRUE;
}

namespace {
// A modal dialog from a parsed template: always a top-level window.
INT_PTR runModalTemplate(HINSTANCE instance, DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param) {
  t.style &= ~static_cast<DWORD>(WS_CHILD);
  HWND hwnd = createDialog(instance, t, owner, proc, param, true);
  if (!hwnd) return -1;
  return runModalDialog(hwnd, owner);
}
}  // namespace

TW_API INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA hDialogTemplate,
                                              HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  auto t = parseDialogTemplate(hDialogTemplate, kIndirectTemplateLimit);
  if (!t) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return runModalTemplate(hInstance, *t, hWndParent, lpDialogFunc, dwInitParam);
}

TW_API INT_PTR WINAPI DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                                      DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  auto t = loadTemplate(hInstance, lpTemplateName);
  if (!t) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  return runModalTemplate(hInstance, *t, hWndParent, lpDialogFunc, dwInitParam);
}

TW_API HWND WINAPI CreateDialogIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA lpTemplate, HWND hWndParent,
                                              DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  auto t = parseDialogTemplate(lpTemplate, kIndirectTemplateLimit);
  if (!t) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return createDialog(hInstance, *t, hWndParent, lpDialogFunc, dwInitParam, false);
}

TW_API HWND WINAPI CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                                      DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  auto t = loadTemplate(hInstance, lpTemplateName);
  if (!t) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return createDialog(hInstance, *t, hWndParent, lpDialogFunc, dwInitParam, false);
}
