// The dialog manager's keyboard: Tab and Shift+Tab through the tab stops,
// the arrow keys within a group, Enter for the default button and Esc for
// IDCANCEL. The modal loops run every message through IsDialogMessageA,
// never through an accelerator table.
#include <cctype>
#include <string>
#include <vector>

#include "controls/control_util.h"
#include "controls/dialog.h"

namespace tw::controls {
namespace {

std::vector<HWND> childrenOf(HWND dialog) {
  std::vector<HWND> list;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) list.push_back(c);
  return list;
}

// By the style bits, as the dialog manager asks before the dialog is shown.
bool canTakeFocus(HWND c) {
  LONG style = GetWindowLongA(c, GWL_STYLE);
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The dialog's child that contains hwnd, or null.
HWND directChild(HWND dialog, HWND hwnd) {
  while (hwnd && GetParent(hwnd) != dialog) {
    if (!(GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD)) return nullptr;
    hwnd = GetParent(hwnd);
  }
  return hwnd;
}

// WM_COMMAND for a button identifier, as a click of that button would send
// it; a disabled button only beeps.
void sendButtonCommand(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (button && !IsWindowEnabled(button)) {
    MessageBeep(MB_OK);
    return;
  }
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// The mnemonic of a control's text: the character after a single '&'.
bool hasMnemonic(HWND c, unsigned char ch) {
  LONG style = GetWindowLongA(c, GWL_STYLE);
  LRESULT code = SendMessageA(c, WM_GETDLGCODE, 0, 0);
  if ((code & DLGC_STATIC) && (style & SS_NOPREFIX)) return false;
  std::string text = windowText(c);
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return std::tolower(static_cast<unsigned char>(text[i + 1])) == std::tolower(ch);
  }
  return false;
}

// Alt+letter, or a letter a focused control does not take: the control
// whose text has that mnemonic is clicked (a push button) or gets the focus;
// a label hands the focus to the control after it. True when one was found.
bool activateMnemonic(HWND dialog, unsigned char ch) {
  std::vector<HWND> list = childrenOf(dialog);
  int n = static_cast<int>(list.size());
  HWND focus = directChild(dialog, GetFocus());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (list[i] == focus) at = i;
  for (int k = 1; k <= n; ++k) {
    int i = (at + k + n) % n;
    HWND c = list[i];
    if (!canTakeFocus(c) || !hasMnemonic(c, ch)) continue;
    LRESULT code = SendMessageA(c, WM_GETDLGCODE, 0, 0);
    if (code & DLGC_STATIC) {
      for (int j = 1; j < n; ++j) {
        HWND next = list[(i + j) % n];
        if (canTakeFocus(next) && !(SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_STATIC)) {
          setDialogFocus(dialog, next);
          return true;
        }
      }
      return true;
    }
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
      setDialogFocus(dialog, c);
      SendMessageA(c, BM_CLICK, 0, 0);
      return true;
    }
    setDialogFocus(dialog, c);
    return true;
  }
  return false;
}

}  // namespace
}  // namespace tw::controls

using namespace tw::controls;

TW_API HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  if (!IsWindow(hDlg)) return nullptr;
  std::vector<HWND> list = childrenOf(hDlg);
  int n = static_cast<int>(list.size());
  if (n == 0) return nullptr;
  HWND start = hCtl ? directChild(hDlg, hCtl) : nullptr;
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (list[i] == start) at = i;
  if (at < 0) at = bPrevious ? 0 : n - 1;  // from the last (or first) control, wrapping
  for (int k = 1; k <= n; ++k) {
    int i = bPrevious ? (at - k + n * 2) % n : (at + k) % n;
    HWND c = list[i];
    if ((GetWindowLongA(c, GWL_STYLE) & WS_TABSTOP) && canTakeFocus(c)) return c;
  }
  return nullptr;
}

TW_API HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
  if (!IsWindow(hDlg)) return nullptr;
  std::vector<HWND> list = childrenOf(hDlg);
  int n = static_cast<int>(list.size());
  if (n == 0) return nullptr;
  HWND start = hCtl ? directChild(hDlg, hCtl) : nullptr;
  int at = 0;
  for (int i = 0; i < n; ++i)
    if (list[i] == start) at = i;
  auto group = [&](int i) { return (GetWindowLongA(list[i], GWL_STYLE) & WS_GROUP) != 0; };
  int first = at;
  while (first > 0 && !group(first)) --first;
  int last = at;
  while (last + 1 < n && !group(last + 1)) ++last;
  int size = last - first + 1;
  for (int k = 1; k <= size; ++k) {
    int offset = ((at - first) + (bPrevious ? -k : k) + size * 2) % size;
    HWND c = list[first + offset];
    if (canTakeFocus(c)) return c;
  }
  return hCtl;
}

TW_API BOOL WINAPI IsDialogMessageA(HWND hDlg, LPMSG lpMsg) {
  if (!hDlg || !lpMsg || !IsWindow(hDlg)) return FALSE;
  if (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd)) return FALSE;

  if (lpMsg->message == WM_KEYDOWN) {
    LRESULT code = SendMessageA(lpMsg->hwnd, WM_GETDLGCODE, lpMsg->wParam, reinterpret_cast<LPARAM>(lpMsg));
    if (!(code & DLGC_WANTMESSAGE)) {
      switch (lpMsg->wParam) {
        case VK_TAB:
          if (code & DLGC_WANTTAB) break;
          SendMessageA(hDlg, WM_NEXTDLGCTL, keyHeld(VK_SHIFT) ? 1 : 0, 0);
          return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) break;
          bool back = lpMsg->wParam == VK_LEFT || lpMsg->wParam == VK_UP;
          HWND next = GetNextDlgGroupItem(hDlg, GetFocus(), back);
          if (next && next != GetFocus()) setDialogFocus(hDlg, next);
          return TRUE;
        }
        case VK_RETURN: {
          HWND focus = GetFocus();
          LRESULT fc = focus && IsChild(hDlg, focus) ? SendMessageA(focus, WM_GETDLGCODE, 0, 0) : 0;
          int id;
          if (fc & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            id = GetDlgCtrlID(focus);
          } else {
            LRESULT def = SendMessageA(hDlg, DM_GETDEFID, 0, 0);
            id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
          }
          sendButtonCommand(hDlg, id);
          return TRUE;
        }
        case VK_ESCAPE:
        case VK_CANCEL:
          sendButtonCommand(hDlg, IDCANCEL);
          return TRUE;
        default: break;
      }
    }
  }
  if (lpMsg->message == WM_SYSCHAR || lpMsg->message == WM_CHAR) {
    unsigned char ch = static_cast<unsigned char>(lpMsg->wParam);
    bool wanted = lpMsg->message == WM_CHAR &&
                  (SendMessageA(lpMsg->hwnd, WM_GETDLGCODE, lpMsg->wParam, reinterpret_cast<LPARAM>(lpMsg)) &
                   (DLGC_WANTCHARS | DLGC_WANTMESSAGE));
    if (!wanted && ch > ' ' && activateMnemonic(hDlg, ch)) return TRUE;
  }
  TranslateMessage(lpMsg);
  DispatchMessageA(lpMsg);
  return TRUE;
}
